/*
 * Builds the first scene and, before handing it back, brings up the game's singletons one after
 * another on the calling thread. scene() reads the layout, puts the layer into the scene and runs
 * initParam; the play button later swaps the scene for the world map. Some steps lean on earlier
 * ones: the social handler is initialised before its session requests, and the audio before its
 * volumes, which are set before the music starts.
 */
#include "scene/SplashLayer.h"

#include "scene/CustomerShaders.h"
#include "scene/SplashLayerLoader.h"
#include "scene/WorldMapLayer.h"

#include "data/CGameLevelPathObj.h"
#include "data/GuideInfoLoader.h"
#include "data/ParamInfoLoader.h"
#include "database/DBHandler.h"
#include "platform/AudioHelper.h"
#include "platform/IAPHandler.h"
#include "social/FBHandler.h"
#include "social/SynNetConfig.h"

#include "social/SocialNetwork.h"

#include "base/Log.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "layout/LayoutReader.h"
#include "layout/NodeLoaderLibrary.h"
#include "platform/UserDefault.h"
#include "scene/Scene.h"

#include <sys/time.h>

#include <cstdlib>
#include <cstring>

namespace {
// Since the line is written before the work, the last STARTUP line in a log names the step that
// hung or crashed.
void step(const char* name) {
    eng::log("STARTUP: %s", name);
}
} // namespace

SplashLayer* SplashLayer::create() {
    return initAndAutorelease(new SplashLayer());
}

eng::Scene* SplashLayer::scene() {
    eng::Scene* scene = eng::Scene::create();
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::create();
    library->registerNodeLoader("SplashLayer", SplashLayerLoader::create());
    eng::RefPtr<eng::LayoutReader> reader = eng::LayoutReader::create(library);
    eng::Node* node = reader->readNodeGraphFromFile(LAYOUT_FILE);
    // The cast gives null both for a failed read and for a root node of another class, so one
    // fallback covers both.
    SplashLayer* layer = dynamic_cast<SplashLayer*>(node);
    if (!layer) {
        // A damaged layout file is already logged; the game still has to come up.
        eng::log("SPLASH: \"%s\" gives no splash layer; an empty one stands in", LAYOUT_FILE);
        layer = SplashLayer::create();
        node = layer;
    }
    scene->addChild(node);
    layer->initParam();
    return scene;
}

void SplashLayer::initParam() {
    step("random seed");
    timeval now{};
    gettimeofday(&now, nullptr);
    srand48(static_cast<long>(now.tv_usec));

    step("level path");
    if (!CGameLevelPathObj::getInstance().init())
        ENG_ASSERT(false, "CGameLevelPathObj--init error!");

    step("parameter table");
    ParamInfoLoader::getInstance().init();

    step("tutorial table");
    GuideInfoLoader::getInstance().init();

    step("player database");
    DBHandler::m_instance.init();

    step("social handler");
    FBHandler::m_instance.init();

    step("custom shaders");
    CustomerShaders::getInstance().init();

    step("store bridge");
    IAPHandler::m_instance.init();

    step("audio");
    AudioHelper::getInstance().init();

    step("remote configuration");
    SynNetConfig::m_instance.syn();

    step("session requests");
    FBHandler::m_instance.requestSessionData();

    step("sound setting");
    AudioHelper& audio = AudioHelper::getInstance();
    // The setting is a switch but the audio takes a volume: true becomes 1.0, false 0.0. The
    // default of true makes a first run, with nothing stored, audible.
    audio.setEffectsVolume(
        eng::UserDefault::getInstance()->getBoolForKey(AudioHelper::KEY_SOUND_ON, true) ? 1.0f : 0.0f);
    step("music setting");
    audio.setBackgroundMusicVolume(
        eng::UserDefault::getInstance()->getBoolForKey(AudioHelper::KEY_MUSIC_ON, true) ? 1.0f : 0.0f);

    step("map music");
    // The music is started even when it is switched off, then at volume 0.0, so the settings
    // dialog can bring it back by raising the volume.
    audio.playBackgroundMusic(sound::MUSIC_MAP);
}

void SplashLayer::onPlay(eng::Ref* /*sender*/, eng::ControlEvent /*event*/) {
    AudioHelper::getInstance().playSoundEffect(sound::BUTTON);
    eng::Director::getInstance()->replaceScene(WorldMapLayer::scene(0, false));
}

bool SplashLayer::onAssignMember(eng::Ref* /*target*/, const char* /*memberName*/, eng::Node* /*node*/) {
    return true;
}

eng::MenuCallback SplashLayer::onResolveMenuSelector(eng::Ref* /*target*/, const char* /*name*/) {
    return nullptr;
}

eng::ControlCallback SplashLayer::onResolveControlSelector(eng::Ref* /*target*/, const char* name) {
    if (std::strcmp(name, "onPlay") == 0) {
        return [this](eng::Ref* sender, eng::ControlEvent event) { onPlay(sender, event); };
    }
    return nullptr;
}
