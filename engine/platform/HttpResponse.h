// The outcome of one HttpRequest, handed to its call-back on the main thread.
//
// Succeeded means the exchange completed and the server answered with a 2xx status. The
// response code is the HTTP status, or 0 when no answer came (no server, a refused or timed
// out connection, a body over the size limit); the error text then says why.
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "platform/HttpRequest.h"

#include <string>
#include <vector>

namespace eng {

class HttpResponse : public Ref {
  public:
    // Autoreleased.
    static HttpResponse* create(HttpRequest* request);

    HttpRequest* getHttpRequest() const { return m_request.get(); }
    bool isSucceed() const { return m_succeed; }
    long getResponseCode() const { return m_code; }
    const std::vector<char>& getResponseData() const { return m_data; }
    std::string getResponseDataString() const { return std::string(m_data.begin(), m_data.end()); }
    const std::string& getErrorBuffer() const { return m_error; }

    void setSucceed(bool succeed) { m_succeed = succeed; }
    void setResponseCode(long code) { m_code = code; }
    void setResponseData(std::vector<char> data) { m_data = std::move(data); }
    void setErrorBuffer(const std::string& error) { m_error = error; }

  private:
    explicit HttpResponse(HttpRequest* request) : m_request(request) {}

    RefPtr<HttpRequest> m_request;
    bool m_succeed = false;
    long m_code = 0;
    std::vector<char> m_data;
    std::string m_error;
};

} // namespace eng
