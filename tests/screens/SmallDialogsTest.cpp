// The settings dialog, the information dialog, the rating prompt and the combined-pieces
// note in a running scene: their switches, the Facebook connect and logout paths through
// the local social network, the rating reward, the contact mail and the shared modal
// pattern, all through touches on their buttons.
#include "TutorialTestSupport.h"

#include "platform/AudioHelper.h"
#include "platform/desktop/PlatformLog.h"
#include "scene/InfoPopLayer.h"
#include "scene/MatchNoteLayer.h"
#include "scene/RateAppLayer.h"
#include "scene/SetingPopLayer.h"

#include "base/RefPtr.h"
#include "scene/LabelBMFont.h"
#include "scene/Scene.h"

using tutorialtest::findByName;
using tutorialtest::findOfType;
using tutorialtest::touchAt;
using tutorialtest::worldCentre;

namespace {

// Counts the touches that reach a handler behind every dialog.
struct TouchProbe : eng::TouchDelegate {
    // A test compares this count before and after a touch to see whether a dialog let it through.
    int began = 0;
    bool onTouchBegan(eng::Touch*) override {
        ++began;
        return true;
    }
};

// Runs an empty scene to which each test adds its dialogs. Button taps go through the touch
// dispatcher, and the effects are read from the stored settings, the social network, the audio
// calls and the platform log.
class SmallDialogsTest : public tutorialtest::TutorialScreenTest {
  protected:
    void SetUp() override {
        TutorialScreenTest::SetUp();
        m_scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(m_scene.get());
        step();
    }
    void TearDown() override {
        // Every layout binds all its members and callbacks and reads without damage.
        EXPECT_FALSE(m_log.contains("Assert failed")) << m_log.lines().front();
        EXPECT_FALSE(m_log.contains("LAYOUT:"));
        TutorialScreenTest::TearDown();
    }
    // Shows a dialog over the scene and lets it settle.
    template <class T> T* show(T* dialog) {
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // pointer. A null dialog is therefore recorded here and handed back, and the tests assert
        // on the result themselves.
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return nullptr;
        m_scene->addChild(dialog);
        step();
        return dialog;
    }
    void tap(eng::Node* root, const char* name) {
        eng::Node* button = findByName(root, name);
        // A missing button ends only this helper, not the calling test, which goes on with its
        // next line.
        ASSERT_NE(button, nullptr) << name;
        touchAt(worldCentre(button));
        step();
    }
    // Looks only at the scene's direct children and compares addresses without touching the node,
    // so a test can ask about a dialog that the scene has already let go.
    bool onStage(const eng::Node* node) const {
        for (const auto& child : m_scene->getChildren())
            if (child.get() == node)
                return true;
        return false;
    }
    // Logs in through the local network and waits for the session's details.
    void logIn() {
        network()->login(false);
        // The user's details arrive some frames after the login, so the helper polls for them. The
        // limit of 20 frames turns a login that never finishes into a failed assertion instead of
        // an endless loop.
        for (int i = 0; i < 20 && !network()->getCurrentUser(); ++i)
            step();
        ASSERT_TRUE(network()->isSessionActive());
        ASSERT_NE(network()->getCurrentUser(), nullptr);
    }
    // Counts over the whole platform log, not since the last question. A test that expects one
    // more call has to note the count beforehand.
    int platformCalls(const std::string& call) const {
        int n = 0;
        for (const Json::Value& line : PlatformLog::readAll())
            n += line["call"].asString() == call;
        return n;
    }

    eng::RefPtr<eng::Scene> m_scene;
};

TEST_F(SmallDialogsTest, SettingsIconsFollowTheStoredSwitchesAndMissingOnesCountAsOn) {
    struct Case {
        const char* stored; // "", "music", "sound" or "both": which switches are stored off
        bool musicOn, soundOn;
    } cases[] = {{"", true, true}, {"music", false, true}, {"sound", true, false}, {"both", false, false}};
    for (const Case& c : cases) {
        eng::UserDefault* settings = eng::UserDefault::getInstance();
        // Both keys are removed first, because the cases share one settings store and a switch
        // stored off by one case would carry over into the next.
        settings->removeKey(AudioHelper::KEY_MUSIC_ON);
        settings->removeKey(AudioHelper::KEY_SOUND_ON);
        const std::string stored = c.stored;
        if (stored == "music" || stored == "both")
            settings->setBoolForKey(AudioHelper::KEY_MUSIC_ON, false);
        if (stored == "sound" || stored == "both")
            settings->setBoolForKey(AudioHelper::KEY_SOUND_ON, false);
        // This dialog is never added to the scene: the icons have to be right as soon as node()
        // returns.
        eng::RefPtr<SetingPopLayer> dialog(SetingPopLayer::node());
        ASSERT_NE(dialog.get(), nullptr);
        EXPECT_EQ(dialog->getMusicOnIcon()->isVisible(), c.musicOn) << stored;
        EXPECT_EQ(dialog->getMusicOffIcon()->isVisible(), !c.musicOn) << stored;
        EXPECT_EQ(dialog->getSoundOnIcon()->isVisible(), c.soundOn) << stored;
        EXPECT_EQ(dialog->getSoundOffIcon()->isVisible(), !c.soundOn) << stored;
    }
}

TEST_F(SmallDialogsTest, SwitchingSoundOffSilencesItsOwnClickAndOnPlaysItAtFullVolume) {
    SetingPopLayer* dialog = show(SetingPopLayer::node());
    ASSERT_NE(dialog, nullptr);
    // Forgets the sounds of opening the dialog, so that only the click of the next tap is left to
    // compare.
    m_audio->clearCalls();
    tap(dialog, "sound");
    EXPECT_FALSE(AudioHelper::getInstance().isSoundOn());
    EXPECT_TRUE(dialog->getSoundOffIcon()->isVisible());
    EXPECT_FALSE(dialog->getSoundOnIcon()->isVisible());
    // Exactly one entry at volume 0 means that the click is still played but already obeys the new
    // setting, so the switch has to change before the sound starts.
    EXPECT_EQ(playVolumes(sound::BUTTON), std::vector<float>{0.0f});

    m_audio->clearCalls();
    tap(dialog, "sound");
    EXPECT_TRUE(AudioHelper::getInstance().isSoundOn());
    EXPECT_FALSE(dialog->getSoundOffIcon()->isVisible());
    EXPECT_TRUE(dialog->getSoundOnIcon()->isVisible());
    EXPECT_EQ(playVolumes(sound::BUTTON), std::vector<float>{1.0f});
    // The switch is stored, so a new dialog shows it too.
    tap(dialog, "sound");
    eng::RefPtr<SetingPopLayer> again(SetingPopLayer::node());
    EXPECT_TRUE(again->getSoundOffIcon()->isVisible());
}

TEST_F(SmallDialogsTest, TheMusicSwitchSetsTheMusicVolumeAndItsSetting) {
    SetingPopLayer* dialog = show(SetingPopLayer::node());
    ASSERT_NE(dialog, nullptr);
    tap(dialog, "music");
    EXPECT_FALSE(AudioHelper::getInstance().isMusicOn());
    // The switch acts on the volume, 0 for off and 1 for on.
    EXPECT_FLOAT_EQ(m_audio->getBackgroundMusicVolume(), 0.0f);
    EXPECT_TRUE(dialog->getMusicOffIcon()->isVisible());
    EXPECT_FALSE(dialog->getMusicOnIcon()->isVisible());
    EXPECT_TRUE(AudioHelper::getInstance().isSoundOn()); // sound untouched
    tap(dialog, "music");
    EXPECT_TRUE(AudioHelper::getInstance().isMusicOn());
    EXPECT_FLOAT_EQ(m_audio->getBackgroundMusicVolume(), 1.0f);
    EXPECT_TRUE(dialog->getMusicOnIcon()->isVisible());
}

TEST_F(SmallDialogsTest, SettingsShowTheGuestNodeWithoutASessionAndConnectingShowsTheFacebookNode) {
    SetingPopLayer* dialog = show(SetingPopLayer::node());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->getFBNode()->isVisible());
    EXPECT_TRUE(dialog->getGuestNode()->isVisible());
    tap(dialog, "connect");
    // The tap only starts the connection; the id label can be compared once the user's details are
    // there, for which up to 20 frames are allowed.
    for (int i = 0; i < 20 && !network()->getCurrentUser(); ++i)
        step();
    ASSERT_TRUE(network()->isSessionActive());
    EXPECT_TRUE(dialog->getFBNode()->isVisible());
    EXPECT_FALSE(dialog->getGuestNode()->isVisible());
    ASSERT_NE(network()->getCurrentUser(), nullptr);
    EXPECT_EQ(dialog->getFbIdLabel()->getString(), network()->getCurrentUser()->getProfileID());
    // Rules out that the comparison above held merely because both strings were empty.
    EXPECT_FALSE(dialog->getFbIdLabel()->getString().empty());
}

TEST_F(SmallDialogsTest, ConfirmingTheLogoutEndsTheSessionAndTheOpenSettingsShowTheGuestNode) {
    logIn();
    SetingPopLayer* dialog = show(SetingPopLayer::node());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->getFBNode()->isVisible());
    EXPECT_EQ(dialog->getFbIdLabel()->getString(), network()->getCurrentUser()->getProfileID());

    tap(dialog, "disconnect");
    InfoPopLayer* confirm = nullptr;
    // The confirmation is not handed out by the settings dialog, so it is searched for by type
    // among the scene's children.
    for (const auto& child : m_scene->getChildren())
        if (auto* info = dynamic_cast<InfoPopLayer*>(child.get()))
            confirm = info;
    ASSERT_NE(confirm, nullptr) << "the confirmation joins the settings dialog's parent";
    EXPECT_EQ(confirm->getMode(), 0);
    EXPECT_EQ(confirm->getTitleLabel()->getString(), "Reminder");
    EXPECT_EQ(confirm->getContentLabel()->getString(), "Do you want to \nlogout facebook");
    // This reference keeps the confirmation alive after the scene has dropped it.
    eng::RefPtr<InfoPopLayer> held(confirm);

    tap(confirm, "confirm");
    // A few frames let word of the logout reach the settings dialog, which is still open and has
    // to swap its nodes by itself.
    step(3);
    EXPECT_FALSE(network()->isSessionActive());
    EXPECT_FALSE(dialog->getFBNode()->isVisible());
    EXPECT_TRUE(dialog->getGuestNode()->isVisible());
    // The confirmation runs its exit and leaves a second after the tap, not before.
    EXPECT_TRUE(onStage(confirm));
    // The frames stepped since the tap add to this second, which takes the clock just past the end
    // of the exit.
    stepSeconds(1.0f);
    EXPECT_FALSE(onStage(confirm));
    EXPECT_TRUE(onStage(dialog));
}

TEST_F(SmallDialogsTest, TheInformationDialogConfirmsByItsMode) {
    // Confirming in mode 0 ends the session, in mode 1 it starts one, and in mode 2 it leaves the
    // session as it was, which takes two cases to show: one with a session and one without.
    struct Case {
        int mode;
        bool loggedInBefore;
        bool sessionAfter;
    } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}, {2, false, false}};
    for (const Case& c : cases) {
        // The session carries over from case to case, so it is changed only where it does not fit.
        // Mode 0 ends it, which suits the second case; mode 1 starts it, which suits the third;
        // the fourth has to log out first.
        if (c.loggedInBefore && !network()->isSessionActive())
            logIn();
        if (!c.loggedInBefore && network()->isSessionActive()) {
            network()->logout();
            step(3);
        }
        InfoPopLayer* dialog =
            show(InfoPopLayer::node("Reminder", "you must connect to \nfacebook first", c.mode));
        ASSERT_NE(dialog, nullptr);
        tap(dialog, "confirm");
        // Long enough for both the exit of one second and the login that mode 1 begins.
        stepSeconds(1.1f);
        EXPECT_EQ(network()->isSessionActive(), c.sessionAfter) << "mode " << c.mode;
        EXPECT_FALSE(onStage(dialog)) << "mode " << c.mode;
    }
}

TEST_F(SmallDialogsTest, TheInformationDialogCancelsAnimatedAndClosesAtOnceWithItsCloseButton) {
    logIn();
    InfoPopLayer* first = show(InfoPopLayer::node("Reminder", "Do you want to \nlogout facebook", 0));
    ASSERT_NE(first, nullptr);
    m_audio->clearCalls();
    tap(first, "cancel");
    EXPECT_EQ(playVolumes(sound::BUTTON).size(), 1u);
    // 0.9 s and then 0.2 s more enclose the exit of one second from both sides, so leaving too
    // early fails as well as leaving too late.
    stepSeconds(0.9f);
    EXPECT_TRUE(onStage(first));
    stepSeconds(0.2f);
    EXPECT_FALSE(onStage(first));

    InfoPopLayer* second = show(InfoPopLayer::node("Reminder", "Do you want to \nlogout facebook", 0));
    ASSERT_NE(second, nullptr);
    tap(second, "close");
    // No time is stepped here beyond the single frame inside tap, so the close button must skip
    // the exit animation.
    EXPECT_FALSE(onStage(second));
    // Both dialogs were in mode 0, where confirming would have logged out; neither cancelling nor
    // closing may do so.
    EXPECT_TRUE(network()->isSessionActive());
}

TEST_F(SmallDialogsTest, RatingPaysTwentyFiveGemsOnlyWithRateConfigurationOne) {
    // Configuration 1 promises and pays 25 gems, and 0 asks without a reward. 7 stands for a value
    // that is neither: it pays nothing and leaves the text alone.
    struct Case {
        int config;
        int gems;
        const char* text; // nullptr: the layout's own text
    } cases[] = {{1, 25, "Rate the game 5-stars \nto get 25 gems!!"},
                 {0, 0, "    Like the game? \n    Give us a rating!"},
                 {7, 0, nullptr}};
    for (const Case& c : cases) {
        ASSERT_TRUE(DBHandler::m_instance.setRateConfig(c.config));
        // Read anew in each round, since the 25 gems of the first case stay in the database and
        // must not be counted against the later ones.
        const int before = DBHandler::m_instance.getGemCount();
        const int mails = platformCalls("rateApp");
        eng::RefPtr<RateAppLayer> layout(RateAppLayer::node());
        const std::string layoutText = layout->getRateInfoLabel()->getString();
        RateAppLayer* prompt = show(RateAppLayer::node());
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->getRateInfoLabel()->getString(), c.text ? std::string(c.text) : layoutText);
        tap(prompt, "rate");
        EXPECT_EQ(DBHandler::m_instance.getGemCount(), before + c.gems) << "config " << c.config;
        // The flag is set whether or not the rating paid anything.
        EXPECT_TRUE(DBHandler::m_instance.isRateApp());
        EXPECT_FALSE(onStage(prompt));
        // The log grows with each case, hence the comparison with the count taken before the tap.
        EXPECT_EQ(platformCalls("rateApp"), mails + 1);
        // Gone with its first tap: a second tap pays nothing more.
        touchAt(eng::Vec2(320, 480));
        step();
        EXPECT_EQ(DBHandler::m_instance.getGemCount(), before + c.gems);
    }
}

TEST_F(SmallDialogsTest, ClosingTheRatingPromptLeavesTheFlagAndGemsAlone) {
    // The paying configuration is chosen so that an unchanged gem count really shows that closing
    // earns nothing.
    ASSERT_TRUE(DBHandler::m_instance.setRateConfig(1));
    const int before = DBHandler::m_instance.getGemCount();
    // Cleared before the prompt is shown, because a pop-up sound would be played while it opens.
    m_audio->clearCalls();
    RateAppLayer* prompt = show(RateAppLayer::node());
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(playVolumes(sound::POPUP_OPEN).empty()) << "the prompt opens without the pop-up sound";
    tap(prompt, "close");
    EXPECT_FALSE(onStage(prompt));
    EXPECT_FALSE(DBHandler::m_instance.isRateApp());
    EXPECT_EQ(DBHandler::m_instance.getGemCount(), before);
    EXPECT_EQ(platformCalls("rateApp"), 0);
}

TEST_F(SmallDialogsTest, ContactUsSendsTheMail) {
    SetingPopLayer* dialog = show(SetingPopLayer::node());
    ASSERT_NE(dialog, nullptr);
    // Zero before the tap shows that opening the dialog sends no mail by itself, so the one
    // counted afterwards comes from the button.
    EXPECT_EQ(platformCalls("sendMail"), 0);
    tap(dialog, "contact");
    EXPECT_EQ(platformCalls("sendMail"), 1);
}

TEST_F(SmallDialogsTest, DialogsSwallowEveryTouchAndPlayTheOpeningSound) {
    TouchProbe probe;
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(&probe, 0, true);
    // This first touch proves that the probe is reached at this point at all; otherwise the
    // unchanged count under the note would mean nothing.
    touchAt(eng::Vec2(20, 20));
    EXPECT_EQ(probe.began, 1);
    m_audio->clearCalls();
    MatchNoteLayer* note = show(MatchNoteLayer::node());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(playVolumes(sound::POPUP_OPEN).size(), 1u);
    touchAt(eng::Vec2(20, 20));
    step();
    EXPECT_EQ(probe.began, 1) << "nothing under the note reacts";
    tap(note, "close");
    // The note is still there after 0.4 s and gone after 0.2 s more, so its exit is shorter than
    // the one second of the information dialog.
    stepSeconds(0.4f);
    EXPECT_TRUE(onStage(note));
    stepSeconds(0.2f);
    EXPECT_FALSE(onStage(note));
    touchAt(eng::Vec2(20, 20));
    // With the note gone the same point reaches the probe again, so the note must not leave its
    // touch handler behind.
    EXPECT_EQ(probe.began, 2);
    // The probe is a local variable whose address the dispatcher was given, so it has to be taken
    // out before the test returns.
    eng::TouchDispatcher::getInstance()->removeDelegate(&probe);
}

TEST_F(SmallDialogsTest, TheSettingsDialogStopsObservingWhenItLeaves) {
    logIn();
    // The reference keeps the dialog alive after it has left the scene, since its nodes are read
    // again below.
    eng::RefPtr<SetingPopLayer> dialog(show(SetingPopLayer::node()));
    ASSERT_NE(dialog.get(), nullptr);
    tap(dialog.get(), "close");
    stepSeconds(0.6f);
    EXPECT_FALSE(onStage(dialog.get()));
    // Noted before the logout: a dialog that still listened would hide this node and show the
    // guest node, as the open settings do in the logout test.
    const bool fbShown = dialog->getFBNode()->isVisible();
    network()->logout();
    // The same three frames in which an open dialog takes notice of the logout, so a notification
    // would have had time to arrive.
    step(3);
    EXPECT_EQ(dialog->getFBNode()->isVisible(), fbShown) << "a closed dialog hears no notification";
}

} // namespace
