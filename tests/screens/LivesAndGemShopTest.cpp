// The lives dialog and the gem shop, driven by taps: refills with too few gems, with enough
// gems and missing lives, with full lives; asking friends with and without a session; the
// cap upgrade that is not offered; the six packs starting their store purchases, with the
// gems credited only when the store completes.
#include "DialogTestSupport.h"

#include "platform/StoreProducts.h"
#include "platform/desktop/PlatformLog.h"
#include "scene/GemStorePopLayer.h"
#include "scene/InfoPopLayer.h"
#include "scene/LabelBMFont.h"
#include "scene/RestoreHeartPopLayer.h"

namespace {

using dialogtest::childOfType;

class LivesAndGemShopTest : public dialogtest::DialogTest {
protected:
    template <class T>
    T* open(T* dialog, int z) {
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        m_base->addChild(dialog, z);
        settle();
        return dialog;
    }
    void SetUp() override {
        DialogTest::SetUp();
        m_base = runBase();
    }
    eng::Layer* m_base = nullptr;

    // A tap on a pack's buy button with no frame after it, so the store's answer (from its
    // own thread) can reach the game only in a frame the test runs itself.
    static void pressBuy(eng::Node* pack) {
        eng::Node* buy = dialogtest::findNamed(pack, "buy");
        ASSERT_NE(buy, nullptr);
        const eng::Size size = buy->getContentSize();
        const eng::Vec2 point = buy->convertToWorldSpace(eng::Vec2(size.width / 2, size.height / 2));
        eng::TouchDispatcher* touches = eng::TouchDispatcher::getInstance();
        touches->touchBegan(1, point);
        touches->touchEnded(1, point);
    }
};

TEST_F(LivesAndGemShopTest, Refill) {
    struct Case {
        int gems;
        int lives;
        int gemsAfter;
        int livesAfter;
        bool closes;
        bool opensShop;
    };
    const Case cases[] = {
        {9, 0, 9, 0, false, true},    // too few gems: the shop, nothing spent
        {10, 2, 0, 5, true, false},   // all lives for 10 gems
        {25, 4, 15, 5, true, false},  // one life missing costs the same
        {10, 5, 10, 5, true, false},  // full: closes, costs nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gems << " gems, " << c.lives << " lives");
        setGems(c.gems);
        setLives(c.lives);
        RestoreHeartPopLayer* dialog = open(RestoreHeartPopLayer::node(), 10);
        ASSERT_NE(dialog, nullptr);
        m_audio->clearCalls();
        tapNamed(dialog, "refill");
        EXPECT_EQ(played("playEffect", sound::BUTTON), 1);
        EXPECT_EQ(gems(), c.gemsAfter);
        EXPECT_EQ(lives(), c.livesAfter);
        EXPECT_EQ(childOfType<RestoreHeartPopLayer>(m_base) != nullptr, !c.closes);
        auto* shop = childOfType<GemStorePopLayer>(m_base);
        EXPECT_EQ(shop != nullptr, c.opensShop);
        if (shop) {
            EXPECT_EQ(shop->getZOrder(), 100);
        }
        m_base->removeAllChildren();
        step();
    }
    EXPECT_EQ(m_probe->began, 0);
}

TEST_F(LivesAndGemShopTest, AskFriends) {
    for (bool session : {false, true}) {
        SCOPED_TRACE(session);
        m_network->session = session;
        m_network->sent.clear();
        m_log.clear();
        RestoreHeartPopLayer* dialog = open(RestoreHeartPopLayer::node(), 10);
        ASSERT_NE(dialog, nullptr);
        m_audio->clearCalls();
        tapNamed(dialog, "ask");
        EXPECT_EQ(played("playEffect", sound::BUTTON), 1);
        EXPECT_NE(childOfType<RestoreHeartPopLayer>(m_base), nullptr); // stays open
        if (session) {
            ASSERT_EQ(m_network->sent.size(), 1u);
            const auto& r = m_network->sent[0];
            EXPECT_EQ(r.kind, social::SocialNetwork::REQUEST_GIFT);
            EXPECT_EQ(r.message, "Give me one heart in zelvo story");
            EXPECT_FALSE(r.hasRecipients);
            EXPECT_EQ(r.data, (social::RequestData{{"askheart", "1"}}));
            EXPECT_EQ(r.title, "Ask For Heart");
            EXPECT_EQ(childOfType<InfoPopLayer>(m_base), nullptr);
        } else {
            EXPECT_TRUE(m_network->sent.empty());
            auto* reminder = childOfType<InfoPopLayer>(m_base);
            ASSERT_NE(reminder, nullptr);
            EXPECT_EQ(reminder->getMode(), 1);
            EXPECT_EQ(reminder->getTitleLabel()->getString(), "Reminder");
            EXPECT_EQ(reminder->getContentLabel()->getString(), "you must connect to \nfacebook first");
        }
        m_base->removeAllChildren();
        step();
    }
}

TEST_F(LivesAndGemShopTest, UpgradeMaxChangesNothing) {
    setGems(100);
    setLives(1);
    RestoreHeartPopLayer* dialog = open(RestoreHeartPopLayer::node(), 10);
    ASSERT_NE(dialog, nullptr);
    const LifeInfo before = DBHandler::m_instance.getLifeInfo();
    tapNamed(dialog, "upgrade");
    const LifeInfo after = DBHandler::m_instance.getLifeInfo();
    EXPECT_EQ(after.lifeNum, before.lifeNum);
    EXPECT_EQ(after.maxLife, before.maxLife);
    EXPECT_EQ(gems(), 100);
    EXPECT_EQ(childOfType<RestoreHeartPopLayer>(m_base), dialog);
}

TEST_F(LivesAndGemShopTest, CloseRunsTheExitSequenceFirst) {
    RestoreHeartPopLayer* dialog = open(RestoreHeartPopLayer::node(), 10);
    ASSERT_NE(dialog, nullptr);
    tapNamed(dialog, "close");
    step(0.4f);
    EXPECT_NE(childOfType<RestoreHeartPopLayer>(m_base), nullptr);
    step(0.2f);
    EXPECT_EQ(childOfType<RestoreHeartPopLayer>(m_base), nullptr);
    EXPECT_EQ(m_probe->began, 0);
}

TEST_F(LivesAndGemShopTest, EachPackBuysItsProductAndGemsArriveOnlyOnCompletion) {
    GemStorePopLayer* shop = open(GemStorePopLayer::node(), 100);
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(shop->member("m_pItemContainer")->getChildrenCount(), 6u);
    int expected = gems();
    for (int i : {3, 0, 1, 2, 4, 5}) {
        SCOPED_TRACE(i);
        eng::Node* pack = shop->member("m_pItemContainer")->getChildren()[i].get();
        m_audio->clearCalls();
        pressBuy(pack);
        EXPECT_EQ(played("playEffect", sound::BUTTON), 1);
        // The store answers from its own thread; the gems come at the next frame after it.
        SandboxStore::getInstance().waitForPendingPurchases();
        EXPECT_EQ(gems(), expected);
        EXPECT_EQ(childOfType<GemStorePopLayer>(m_base), shop); // stays open
        step();
        expected += STORE_PRODUCTS[i].gems;
        EXPECT_EQ(gems(), expected);
    }
    EXPECT_EQ(std::string(STORE_PRODUCTS[3].productId), "com.zelvo.gem.tier20");
    EXPECT_EQ(gems(), 10 + 55 + 120 + 260 + 680 + 1500);
    EXPECT_TRUE(DBHandler::m_instance.isPurchase());
}

TEST_F(LivesAndGemShopTest, FourthPackStartsTier20AndCreditsTwoHundredSixty) {
    GemStorePopLayer* shop = open(GemStorePopLayer::node(), 100);
    ASSERT_NE(shop, nullptr);
    setGems(5);
    pressBuy(shop->member("m_pItemContainer")->getChildren()[3].get());
    SandboxStore::getInstance().waitForPendingPurchases();
    EXPECT_EQ(gems(), 5);
    step();
    EXPECT_EQ(gems(), 265);
    // The store was asked for exactly that product.
    std::vector<std::string> asked;
    for (const Json::Value& line : PlatformLog::readAll()) {
        if (line["call"].asString() == "buy") asked.push_back(line["productId"].asString());
    }
    EXPECT_EQ(asked, std::vector<std::string>{"com.zelvo.gem.tier20"});
}

TEST_F(LivesAndGemShopTest, ShopClosesAtOnce) {
    GemStorePopLayer* shop = open(GemStorePopLayer::node(), 100);
    ASSERT_NE(shop, nullptr);
    tapNamed(shop, "close");
    EXPECT_EQ(childOfType<GemStorePopLayer>(m_base), nullptr);
    tapAt(eng::Vec2(320, 480));
    EXPECT_EQ(m_probe->began, 1);
}

} // namespace
