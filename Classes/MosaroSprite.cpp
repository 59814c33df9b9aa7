/*
 * Builds one board piece around a view chosen by its type name, and can turn a used piece back
 * into a fresh one without building that view again. Creation makes the view, records how its
 * layout left it, and ends in takeElement; remake restores the recorded look, resets the play
 * state and ends in the same step. The animation methods start named sequences on the view's
 * animation manager, which is null for a piece drawn empty, so they go through helpers that then
 * do nothing.
 */
#include "MosaroSprite.h"

#include "BombElement.h"
#include "Element.h"
#include "gamelayer/GameLayerEffect.h"
#include "gamelayer/GameLayerUtil.h"
#include "utils/GameUtil.h"

#include "action/Actions.h"
#include "base/Log.h"
#include "layout/AnimationManager.h"
#include "platform/FileUtils.h"
#include "platform/GLProgram.h"
#include "platform/ShaderCache.h"
#include "scene/Sprite.h"

#include <cmath>
#include <typeinfo>

namespace {
constexpr const char* BUBBLE_PICTURE = "element/bubble.png";
constexpr const char* MEDICINE_BOTTLE_LAYOUT = "newccb/particle/mofaping.ccbi";
// Gives the empty view of an unknown type a size, which the piece takes over for centring its
// bubble and moving its anchor.
constexpr float CELL_SIZE = 128.0f;
} // namespace

namespace {
// A view whose every node is the root Element, a plain node or a sprite: remake can put all
// of it back (its animations through the animation manager).
bool isPlainSubtree(const eng::Node& node) {
    for (const auto& child : node.getChildren()) {
        // typeid compares the exact dynamic type, so a class derived from Node or Sprite fails the
        // test: it may hold state that remake does not know how to restore.
        const std::type_info& type = typeid(*child);
        if (type != typeid(eng::Node) && type != typeid(eng::Sprite)) return false;
        if (!isPlainSubtree(*child)) return false;
    }
    return true;
}

// The animation manager is required because remake rewinds it without a null check.
bool isPlainView(const Element& view) { return view.getAnimationManager() && isPlainSubtree(view); }
} // namespace

MosaroSprite* MosaroSprite::node(const MOSAROELEMENT& element, int row, int column, int bombTime,
                                 ROWCOLPROPTYPE propType) {
    auto* piece = new MosaroSprite();
    if (!piece->initWithElement(element, row, column, bombTime, propType)) {
        delete piece;
        return nullptr;
    }
    piece->autorelease();
    return piece;
}

MosaroSprite::~MosaroSprite() {
    // Done here while the piece's child list still exists; the base class is destroyed only after
    // this body.
    if (m_bubbleSprite && m_bubbleSprite->getParent()) m_bubbleSprite->removeFromParent();
}

bool MosaroSprite::initWithElement(const MOSAROELEMENT& element, int row, int column, int bombTime,
                                   ROWCOLPROPTYPE propType) {
    eng::Node* view = nullptr;
    // The bomb text may stand anywhere in the type name. Only a bomb uses bombTime, both for its
    // view and for bombCount.
    if (element.type.find(TYPE_PREFIX_BOMBELEMENT) != std::string::npos) {
        m_bombElement = BombElement::node(element.type, bombTime);
        view = m_bombElement;
        bombCount = bombTime;
    } else {
        m_element = Element::node(element.type);
        view = m_element;
    }
    if (!view) {
        eng::log("MosaroSprite: no view for type \"%s\", drawing it empty", element.type.c_str());
        view = eng::Node::create();
        view->setContentSize(eng::Size(CELL_SIZE, CELL_SIZE));
    }
    m_elementView = view;
    if (m_element) m_viewAnimation = m_element->getAnimationManager();
    else if (m_bombElement) m_viewAnimation = m_bombElement->getAnimationManager();

    const eng::Size size = view->getContentSize();
    setContentSize(size);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    view->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
    addChild(view);
    // The rotation and shader are recorded before takeElement and lightup can change them, so
    // remake can put back what the layout gave.
    m_viewRotation = view->getRotation();
    if (view->getChildrenCount() > 0) m_viewProgram = view->getChildren().front()->getShaderProgram();
    const eng::FileUtils& files = eng::FileUtils::getInstance();
    // A generation is stored only for an Element with a plain view while the assets are fixed.
    // Bombs and pieces drawn empty never get one, so canRemake stays false for them.
    if (files.areAssetsFixed() && m_element && isPlainView(*m_element)) m_remakeGeneration = files.getLookupGeneration();

    m_type = element.type;
    m_typeId = typeIdOf(m_type);
    // Comes last because it needs the content size for the bubble cover and the view for the row
    // or column turn.
    takeElement(element.attributes, row, column, propType);
    return true;
}

void MosaroSprite::takeElement(int32_t attributes, int row, int column, ROWCOLPROPTYPE propType) {
    // A new or remade piece may enter a cell where the same address stood before.
    m_cellsStamp = BoardRevision::noteCells();
    BoardRevision::noteBusy();
    m_row = row;
    m_column = column;
    if (attributes & FLAG_BUBBLE) addBubbleCover();
    // Assigned before setRowColPropType, so that isPropType is asked about the piece with its new
    // attributes.
    m_attributes = attributes;
    setRowColPropType(propType);
}

void MosaroSprite::addBubbleCover() {
    const eng::Size& size = getContentSize();
    m_bubbleSprite = eng::Sprite::create(BUBBLE_PICTURE);
    // If the picture cannot be made, the piece still carries FLAG_BUBBLE and only the cover is
    // absent.
    if (m_bubbleSprite) {
        m_bubbleSprite->setPosition(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
        addChild(m_bubbleSprite.get(), 1);
    }
}

bool MosaroSprite::canRemake() const {
    const eng::FileUtils& files = eng::FileUtils::getInstance();
    // A changed lookup generation means the view may come from files that would now resolve
    // differently, so such a piece has to be built new.
    return m_remakeGeneration != 0 && files.areAssetsFixed() && files.getLookupGeneration() == m_remakeGeneration;
}

// Call this only when canRemake is true. The type and the view stay, so the piece can only become
// another piece of the same type.
void MosaroSprite::remake(int32_t attributes, int row, int column, ROWCOLPROPTYPE propType) {
    // The piece's own node: the board's calls and actions change its place, anchor, scale,
    // turn, visibility, opacity and colour.
    setPosition(eng::Vec2());
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    setScale(1.0f);
    setRotation(0.0f);
    setVisible(true);
    // Full opacity and white, set only when the piece has others: a node's shown opacity and
    // colour always follow its own and its parent's (set, given a parent, taken off one), so
    // setting the ones it has changes nothing below it.
    if (getOpacity() != 255) setOpacity(255);
    if (getColor() != eng::Color3B::white()) setColor(eng::Color3B::white());
    // A piece made again where it stands keeps its place among its siblings (its caller
    // sees to its z-order); setZOrder would move it there.
    if (!getParent()) setZOrder(0);
    setTag(INVALID_TAG);
    // The old cover goes before takeElement, which adds a new one if the attributes ask for it;
    // otherwise two could lie on each other.
    if (m_bubbleSprite) {
        m_bubbleSprite->removeFromParent();
        m_bubbleSprite = nullptr;
    }
    // The view as its layout has it.
    m_viewAnimation->rewind();
    m_elementView->setRotation(m_viewRotation);
    if (m_elementView->getChildrenCount() > 0) {
        eng::Node* first = m_elementView->getChildren().front().get();
        if (first->getShaderProgram() != m_viewProgram.get()) first->setShaderProgram(m_viewProgram.get());
    }

    // Play leaves its traces in these fields. A new field that changes during play needs its reset
    // here as well, or a reused piece carries the old value into its next cell.
    setUnStableFlag(false);
    m_rewardFlag = false;
    setIsNeedRemove(false);
    m_value = 1;
    m_dropPath.clear();
    m_playerMatchFlag = false;
    shellStage = 1;
    fishTankLevel = 1;
    bombCount = 4;
    takeElement(attributes, row, column, propType);
}

// Changes only the bits; the bubble's picture is added by takeElement.
void MosaroSprite::addAttribute(int32_t flag) { noteChange(m_attributes, m_attributes | flag); }

void MosaroSprite::removeAttribute(int32_t flag) {
    noteChange(m_attributes, m_attributes & ~flag);
    // The cover goes only when the flag is exactly FLAG_BUBBLE; a mask that combines it with other
    // bits clears the bits and leaves the picture.
    if (flag == FLAG_BUBBLE && m_bubbleSprite) {
        m_bubbleSprite->removeFromParent();
        m_bubbleSprite = nullptr;
    }
}

void MosaroSprite::setRowColPropType(ROWCOLPROPTYPE type) {
    m_rowColPropType = type;
    // The view is laid out for the column direction, so a row piece is turned by 90 degrees. Types
    // that are no prop keep the view's own rotation.
    if (isPropType() && m_elementView) m_elementView->setRotation(type == ROWCOL_ROW ? 90.0f : 0.0f);
}

std::string MosaroSprite::getPropType() const {
    // Depends on the compose count at the moment of the call as well as on the piece, so the
    // answer should not be stored.
    return propTypeOf(m_type, m_attributes, GameLayerUtil::getComposeCount());
}

bool MosaroSprite::isRowColProp() const { return isRowColPropType(getPropType()); }

// A piece with ROWCOL_NONE is neither a column nor a row prop, so isColProp and isRowProp can both
// be false.
bool MosaroSprite::isColProp() const { return isPropType() && isRowColProp() && m_rowColPropType == ROWCOL_COLUMN; }

bool MosaroSprite::isRowProp() const { return isPropType() && isRowColProp() && m_rowColPropType == ROWCOL_ROW; }


// ---- views and animations ----

eng::AnimationManager* MosaroSprite::viewAnimationManager() const { return m_viewAnimation; }

void MosaroSprite::runViewSequence(const std::string& name) {
    if (eng::AnimationManager* manager = viewAnimationManager()) manager->runAnimationsForSequenceNamed(name);
}

std::string MosaroSprite::runningViewSequence() const {
    eng::AnimationManager* manager = viewAnimationManager();
    return manager ? manager->getRunningSequenceName() : std::string();
}

void MosaroSprite::playIdleAnimate(bool force) {
    if (m_attributes & FLAG_EATPROPMONSTER) {
        playBreathAnimate();
        return;
    }
    if (!isBasicType() || isBomb() || !viewAnimationManager()) return;
    const std::string running = runningViewSequence();
    // "enter0" counts as resting; any other running sequence is left to finish, even with force,
    // which only skips the dice.
    if (!running.empty() && running != "enter0") return;
    if (force) {
        runViewSequence("idle1");
        return;
    }
    // Values 0 to 5 start "idle1" and 6 to 8 start "idle0", so about 9 calls in 10000 show
    // anything.
    const int r = GameUtil::randomNumber(0, 10000);
    if (r <= 5)
        runViewSequence("idle1");
    else if (r <= 8)
        runViewSequence("idle0");
}

void MosaroSprite::playBreathAnimate() {
    if (!(m_attributes & FLAG_EATPROPMONSTER) || !viewAnimationManager()) return;
    const std::string running = runningViewSequence();
    if (!running.empty() && running != "enter0") return;
    if (GameUtil::randomNumber(0, 100) <= 5) runViewSequence("breath");
}

void MosaroSprite::playEatPropAnimate() {
    if (!(m_attributes & FLAG_EATPROPMONSTER) || !viewAnimationManager()) return;
    // Stricter than the breath: even a running "enter0" holds this back, while the jumps below
    // start over whatever runs.
    if (runningViewSequence().empty()) runViewSequence("eatProp");
}

void MosaroSprite::playJumpAnimate() {
    if (m_attributes & FLAG_EATPROPMONSTER) runViewSequence("jump");
}

void MosaroSprite::playDownAnimate() {
    if (m_attributes & FLAG_EATPROPMONSTER) runViewSequence("jump_down");
}

void MosaroSprite::setZergDoorStatus(bool open) {
    if (!isZergEnd()) return;
    const char* wanted = open ? "enter1" : "enter0";
    // Asking for the state already shown must not start its sequence over.
    if (runningViewSequence() != wanted) runViewSequence(wanted);
}

void MosaroSprite::updateShellSprite() {
    char name[32];
    // Shell stages count from 1 and sequences from 0, so stage 3 runs "enter2". The fish tank
    // below uses its level unshifted: level 1 runs "enter1".
    std::snprintf(name, sizeof name, "enter%d", shellStage - 1);
    runViewSequence(name);
}

void MosaroSprite::updateFishTankSprite() {
    char name[32];
    std::snprintf(name, sizeof name, "enter%d", fishTankLevel);
    runViewSequence(name);
}

bool MosaroSprite::updateBombSprite() {
    if (!isBomb() || !m_bombElement) return false;
    return m_bombElement->reduce();
}

void MosaroSprite::lightup() {
    // Only the view's first child is lit, the same node whose shader remake restores. A view
    // without children has nothing to light.
    if (!m_elementView || m_elementView->getChildrenCount() == 0) return;
    if (eng::GLProgram* program = eng::ShaderCache::getInstance()->programForKey(SHADER_HIGHLIGHT))
        m_elementView->getChildren().front()->setShaderProgram(program);
}

void MosaroSprite::normal() {
    if (!m_elementView || m_elementView->getChildrenCount() == 0) return;
    m_elementView->getChildren().front()->setShaderProgram(
        eng::ShaderCache::getInstance()->programForKey(eng::GLProgram::SHADER_POSITION_TEXTURE_COLOR));
}

void MosaroSprite::changeAnchorTo(float anchorY) {
    // At the anchor already (every landing under the time jump): the anchor stays and the
    // place moves by 0, which leaves a normal y as it is.
    if (isAtAnchor(anchorY)) return;
    const float oldY = getAnchorPoint().y;
    setAnchorPoint(eng::Vec2(0.5f, anchorY));
    // Moving the position along with the anchor keeps the picture where it is: at height 128,
    // going from 0.5 to 0 takes y from 200 to 136, and the lower edge stays at 136. The height is
    // unscaled, so this holds only at scale 1.
    setPositionY(getPositionY() + (anchorY - oldY) * getContentSize().height);
}

void MosaroSprite::showMedicineBottleEffect() {
    // The bottle hangs on the parent, so the squashing of the piece does not deform it. It is left
    // out when effects are unseen or the piece has no parent; the piece's own motion runs anyway.
    eng::Node* parent = GameLayerEffect::unseen() ? nullptr : getParent();
    if (parent) {
        if (eng::Node* bottle = GameUtil::loadCCBNode(MEDICINE_BOTTLE_LAYOUT)) {
            bottle->setPosition(getPosition() + eng::Vec2(32, 80));
            parent->addChild(bottle, 1024);
            bottle->runAction(eng::Sequence::create({eng::DelayTime::create(1.35f), eng::RemoveSelf::create()}));
        }
    }
    playIdleAnimate(true);
    // The scale is back at 1.0 before the anchor returns to the centre, as changeAnchorTo needs.
    // The steps add up to 1.32 seconds, just short of the bottle's 1.35.
    runAction(eng::Sequence::create({
        eng::DelayTime::create(0.7f),
        eng::CallFunc::create([this] { changeAnchorInBottom(); }),
        eng::ScaleTo::create(0.12f, 1.4f, 0.6f),
        eng::ScaleTo::create(0.12f, 0.8f, 1.2f),
        eng::ScaleTo::create(0.12f, 1.1f, 0.9f),
        eng::ScaleTo::create(0.11f, 1.0f, 1.0f),
        eng::CallFunc::create([this] { changeAnchorInCenter(); }),
        eng::DelayTime::create(0.15f),
        eng::CallFunc::create([this] { playIdleAnimate(true); }),
    }));
}

bool MosaroSprite::sortBy(const MosaroSprite* a, const MosaroSprite* b) {
    // Orders by row and then column, so row 2, column 8 comes before row 3, column 0. Two pieces
    // of one cell compare as equal, which keeps this a valid order for std::sort; neither pointer
    // may be null.
    if (a->getRow() != b->getRow()) return a->getRow() < b->getRow();
    return a->getColumn() < b->getColumn();
}
