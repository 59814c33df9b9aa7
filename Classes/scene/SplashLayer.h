// The first screen: built from "newccb/ui/SplashLayer.ccbi", it brings every process-wide
// part of the game up (initParam, once, while the scene is built) and its play button
// ("onPlay") replaces it with the world map.
//
// Start-up order (each step is logged as "STARTUP: <step>" before it runs): random seed,
// level path file, parameter table, tutorial table, player database, social handler,
// custom shaders, store bridge, audio, remote configuration, the open session's requests,
// effects volume from "sound_on", music volume from "music_on", the map music.
#pragma once

#include "layout/MemberVariableAssigner.h"
#include "layout/SelectorResolver.h"
#include "scene/Layer.h"

namespace eng {
class Scene;
}

class SplashLayer : public eng::Layer, public eng::MemberVariableAssigner, public eng::SelectorResolver {
  public:
    static SplashLayer* create();
    // A scene holding the splash layer read from its layout file, after the start-up loading.
    static eng::Scene* scene();

    // The start-up loading, strictly in the order above.
    void initParam();

    // Plays the button sound and replaces the running scene with the world map.
    void onPlay(eng::Ref* sender, eng::ControlEvent event);

    // Every member is accepted and nothing is kept; only "onPlay" is resolved.
    bool onAssignMember(eng::Ref* target, const char* memberName, eng::Node* node) override;
    eng::MenuCallback onResolveMenuSelector(eng::Ref* target, const char* name) override;
    eng::ControlCallback onResolveControlSelector(eng::Ref* target, const char* name) override;

    static constexpr const char* LAYOUT_FILE = "newccb/ui/SplashLayer.ccbi";

  protected:
    SplashLayer() = default;
};
