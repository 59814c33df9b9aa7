/*
 * Creates empty requests that the autorelease pool frees unless something retains them.
 */
#include "platform/HttpRequest.h"

namespace eng {

HttpRequest* HttpRequest::create() {
    HttpRequest* request = new HttpRequest();
    request->autorelease();
    return request;
}

} // namespace eng
