/*
 * Creates autoreleased responses, each tied to the request it answers.
 */
#include "platform/HttpResponse.h"

namespace eng {

HttpResponse* HttpResponse::create(HttpRequest* request) {
    HttpResponse* response = new HttpResponse(request);
    response->autorelease();
    return response;
}

} // namespace eng
