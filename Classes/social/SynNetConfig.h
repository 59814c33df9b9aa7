// The score server's remote configuration: at start-up a GET of "android.html", whose JSON
// object's integer "rate" (0 when absent) becomes the player database's rate configuration.
// A bad reply leaves the stored configuration as it is and logs one line.
#pragma once

#include "base/Ref.h"

namespace eng {
class HttpClient;
class HttpResponse;
} // namespace eng

class SynNetConfig : public eng::Ref {
  public:
    static SynNetConfig m_instance;

    SynNetConfig() = default;

    void syn();
    void onSynCallback(eng::HttpClient* client, eng::HttpResponse* response);
};
