// One HTTP request for the HttpClient: URL, method, body bytes, extra header lines, a tag
// for the caller, and the call-back that receives the response on the main thread.
// Requests are filled in on the main thread and not changed once sent.
#pragma once

#include "base/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
  public:
    enum class Type { Get, Post, Put, Delete };
    using Callback = std::function<void(HttpClient* client, HttpResponse* response)>;

    // Autoreleased; a GET with no URL, body or call-back.
    static HttpRequest* create();

    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }
    void setRequestType(Type type) { m_type = type; }
    Type getRequestType() const { return m_type; }
    // The body, sent as these raw bytes (no terminator is added).
    void setRequestData(const char* data, size_t length) { m_data.assign(data, data + length); }
    void setRequestData(const std::string& data) { m_data.assign(data.begin(), data.end()); }
    const std::vector<char>& getRequestData() const { return m_data; }
    // Header lines such as "Accept: text/plain"; none by default.
    void setHeaders(const std::vector<std::string>& headers) { m_headers = headers; }
    const std::vector<std::string>& getHeaders() const { return m_headers; }
    void setTag(const std::string& tag) { m_tag = tag; }
    const std::string& getTag() const { return m_tag; }
    void setResponseCallback(Callback callback) { m_callback = std::move(callback); }
    const Callback& getResponseCallback() const { return m_callback; }

  private:
    HttpRequest() = default;

    std::string m_url;
    Type m_type = Type::Get;
    std::vector<char> m_data;
    std::vector<std::string> m_headers;
    std::string m_tag;
    Callback m_callback;
};

} // namespace eng
