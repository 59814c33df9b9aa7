// One board piece: a node showing a piece's view, with the type name and attribute mask that
// decide every rule, the cell it belongs to, and the per-piece state of the turn loop (busy
// flag, removal mark, reward flag, drop path, shell stage, fish-tank level, bomb count).
// Depends on the piece vocabulary (ElementDefine.h), the piece views (Element, BombElement)
// and the engine's node, sprite, action and shader modules.
#pragma once

#include "BoardRevision.h"
#include "ElementDefine.h"

#include "base/RefPtr.h"
#include "base/Types.h"
#include "scene/Node.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace eng {
class AnimationManager;
class GLProgram;
class Sprite;
} // namespace eng

class Element;
class BombElement;

// Nothing derives from a piece: the board's many property calls need no dispatch.
class MosaroSprite final : public eng::Node {
public:
    // The key under which the highlight program of the custom shaders is kept in the
    // engine's shader cache.
    static constexpr const char* SHADER_HIGHLIGHT = "ShaderHighlight";

    // A new piece: a bomb view showing bombTime for a type containing "bombelement"
    // (bombCount = bombTime), otherwise an element view; a bubble cover when the mask has
    // FLAG_BUBBLE. Never fails: a type whose layout cannot be read gets an empty view of
    // cell size (and one log line) so the board stays playable.
    static MosaroSprite* node(const MOSAROELEMENT& element, int row, int column, int bombTime,
                              ROWCOLPROPTYPE propType);
    ~MosaroSprite() override;
    // No stage code of its own (and no subclass).
    bool hasOwnStageEvents() const override { return false; }

    // --- made again (PiecePool) ---
    // True when this piece, once off the board and cleaned up, can be made again by remake:
    // its view is an Element of plain nodes and sprites (no bomb count, no particles) read
    // while assets were fixed, in the present lookup generation of the file layer.
    bool canRemake() const;
    // Makes the piece again as node() makes a new piece of an element of the same type:
    // the piece's node, the view's animations and the per-piece state as new. Only for a
    // piece that canRemake and that nothing else holds (no parent, no action, no list).
    void remake(const MOSAROELEMENT& element, int row, int column, ROWCOLPROPTYPE propType) {
        remake(element.attributes, row, column, propType);
    }
    // The same for an element of the piece's type with these attributes.
    void remake(int32_t attributes, int row, int column, ROWCOLPROPTYPE propType);

    // The eight turn-loop properties, in this order. The frame's board passes read the busy
    // flag, the cell and the removal mark, and a change of them is noted in the board
    // revision.
    virtual bool getUnStableFlag() const { return m_unStableFlag; }
    virtual void setUnStableFlag(bool flag) {
        if (flag == m_unStableFlag) return;
        m_unStableFlag = flag;
        BoardRevision::noteBusy();
        if (m_cellsHeld) BoardRevision::busyChanged(m_cellsHeld, flag);
    }
    virtual bool getRewardFlag() const { return m_rewardFlag; }
    virtual void setRewardFlag(bool flag) { m_rewardFlag = flag; }
    virtual int getRow() const { return m_row; }
    virtual void setRow(int row) { noteChange(m_row, row); }
    virtual int getColumn() const { return m_column; }
    virtual void setColumn(int column) { noteChange(m_column, column); }
    virtual bool getIsNeedRemove() const { return m_isNeedRemove; }
    virtual void setIsNeedRemove(bool flag) {
        if (flag == m_isNeedRemove) return;
        noteChange(m_isNeedRemove, flag);
        if (m_cellsHeld) BoardRevision::markChanged(m_cellsHeld, flag);
    }
    virtual int getValue() const { return m_value; }
    virtual void setValue(int value) { m_value = value; }
    virtual std::vector<eng::Vec2>& getDropPath() { return m_dropPath; }
    virtual void setDropPath(const std::vector<eng::Vec2>& path) { m_dropPath = path; }
    virtual bool getPlayerMatchFlag() const { return m_playerMatchFlag; }
    virtual void setPlayerMatchFlag(bool flag) { m_playerMatchFlag = flag; }

    // The board's cells holding this piece changed by n (BoardCell).
    void holdCells(int n) {
        m_cellsHeld += n;
        BoardRevision::holdCells(n, m_isNeedRemove, m_unStableFlag);
    }
    int cellsHeld() const { return m_cellsHeld; }
    // The board revision's cells count at the last change of what the board passes read of
    // this piece (cell, kind bits, removal mark), or at its making: a pass that saw the piece
    // at a later count sees it unchanged.
    uint64_t cellsStamp() const { return m_cellsStamp; }

    const std::string& getType() const { return m_type; }
    // The interned number of the type name (typeIdOf).
    int getTypeId() const { return m_typeId; }
    int32_t getAttributes() const { return m_attributes; }
    // ORs the bits in.
    void addAttribute(int32_t flag);
    // Clears the bits; clearing FLAG_BUBBLE also takes the bubble cover away.
    void removeAttribute(int32_t flag);
    ROWCOLPROPTYPE getRowColPropType() const { return m_rowColPropType; }
    // A prop set to ROWCOL_ROW shows its view turned by 90 degrees.
    void setRowColPropType(ROWCOLPROPTYPE type);

    // The child that draws the piece (an Element or a BombElement).
    eng::Node* getElementView() const { return m_elementView.get(); }
    Element* getElement() const { return m_element; }          // nullptr for a bomb
    BombElement* getBombElement() const { return m_bombElement; } // nullptr for others
    eng::Sprite* getBubbleSprite() const { return m_bubbleSprite.get(); }

    // --- predicates on the attribute mask ---
    bool isBasicType() const { return maskIsBasicType(m_attributes); }
    bool isBomb() const { return maskIsBomb(m_attributes); }
    bool isPropType() const { return maskIsPropType(m_attributes); }
    bool isShell() const { return maskIsShell(m_attributes); }
    bool isZerg() const { return maskIsZerg(m_attributes); }
    bool isZergEnd() const { return maskIsZergEnd(m_attributes); }
    bool isMiniFishTank() const { return maskIsMiniFishTank(m_attributes); }
    bool canMove() const { return maskCanMove(m_attributes); }
    bool canDrop() const { return maskCanDrop(m_attributes); }
    bool isPropRemoveEnable() const { return maskIsPropRemoveEnable(m_attributes); }
    bool isZergWalkable() const { return maskIsZergWalkable(m_attributes); }
    bool isFull() const { return isFullPiece(m_attributes, shellStage, fishTankLevel, bombCount); }

    // "compose<k>" for a basic piece of colour k while k is at most the number of unlocked
    // special kinds; a prop's own type; otherwise "".
    std::string getPropType() const;
    bool isRowColProp() const;
    bool isColProp() const;
    bool isRowProp() const;
    // Equal types, or a bomb whose type contains the other's type. Asked for every cell of
    // every line scan, so the common answers are given here.
    bool isSameKind(const MosaroSprite* other) const {
        if (!other) return false;
        if (m_typeId == other->m_typeId) return true;
        if (((m_attributes | other->m_attributes) & FLAG_BOMB) == 0) return false;
        return isSameKindOfTypeIds(m_typeId, m_attributes, other->m_typeId, other->m_attributes);
    }

    // --- views and animations ---
    void playIdleAnimate(bool force);
    void playBreathAnimate();
    void playEatPropAnimate();
    void playJumpAnimate();
    void playDownAnimate();
    void setZergDoorStatus(bool open);
    void updateShellSprite();
    void updateFishTankSprite();
    // Counts the bomb view down one step; false for a piece that is no bomb.
    bool updateBombSprite();
    void lightup();
    void normal();
    void changeAnchorInBottom() { changeAnchorTo(0.0f); }
    void changeAnchorInCenter() {
        // Asked by every landing, where the piece mostly is at the centre anchor already.
        if (!isAtAnchor(0.5f)) changeAnchorTo(0.5f);
    }
    void changeAnchorInTop() { changeAnchorTo(1.0f); }
    void showMedicineBottleEffect();

    // Row first, then column.
    static bool sortBy(const MosaroSprite* a, const MosaroSprite* b);

    int shellStage = 1;     // full at 3
    int fishTankLevel = 1;  // full at 3
    int bombCount = 4;      // moves left on a bomb

private:
    MosaroSprite() = default;
    bool initWithElement(const MOSAROELEMENT& element, int row, int column, int bombTime, ROWCOLPROPTYPE propType);
    // What a new piece and a remade one take from the element: cell, bubble, mask, turn.
    void takeElement(int32_t attributes, int row, int column, ROWCOLPROPTYPE propType);
    // The bubble cover of a piece with FLAG_BUBBLE (few are: kept apart from takeElement).
    __attribute__((noinline, cold)) void addBubbleCover();
    eng::AnimationManager* viewAnimationManager() const;
    // Runs a named sequence of the view's layout (nothing without one).
    void runViewSequence(const std::string& name);
    std::string runningViewSequence() const;
    void changeAnchorTo(float anchorY);
    // At the anchor (0.5, anchorY) already, where a change to it would leave the place as it
    // is (a normal y moves by 0).
    bool isAtAnchor(float anchorY) const {
        const eng::Vec2& anchor = getAnchorPoint();
        return anchor.x == 0.5f && anchor.y == anchorY && std::isnormal(getPositionY()) &&
               std::isfinite(getContentSize().height);
    }
    // Sets a field the board passes read, noting a change in the board revision.
    template <typename T> void noteChange(T& field, T value) {
        if (field == value) return;
        field = value;
        m_cellsStamp = BoardRevision::noteCells();
    }

    int m_cellsHeld = 0;
    uint64_t m_cellsStamp = 0;
    bool m_unStableFlag = false;
    bool m_rewardFlag = false;
    int m_row = 0;
    int m_column = 0;
    bool m_isNeedRemove = false;
    int m_value = 1;
    std::vector<eng::Vec2> m_dropPath;
    bool m_playerMatchFlag = false;
    std::string m_type;
    int m_typeId = -1;
    int32_t m_attributes = 0;
    eng::RefPtr<eng::Node> m_elementView;
    Element* m_element = nullptr;          // the view, when it is an Element
    BombElement* m_bombElement = nullptr;  // the view, when it is a BombElement
    // The view's animation manager, found once the view is read (its layout sets it and
    // nothing changes it later; the view holds it): every remake rewinds it.
    eng::AnimationManager* m_viewAnimation = nullptr;
    eng::RefPtr<eng::Sprite> m_bubbleSprite;
    ROWCOLPROPTYPE m_rowColPropType = ROWCOL_COLUMN;

    // What remake puts back of the view that the piece's calls change outside its
    // animations: its turn and the program of its first child (lightup, normal).
    float m_viewRotation = 0;
    eng::RefPtr<eng::GLProgram> m_viewProgram;
    // The lookup generation of the file layer the view was read in while assets were fixed;
    // 0 for a view read while they were not, or one remake cannot make again.
    uint64_t m_remakeGeneration = 0;
};
