// The animations of one layout file: its named sequences, the keyframe tracks of the nodes
// they move, and the sequence that is playing now.
//
// Running a sequence stops the one that plays, puts every property that some other sequence
// of the file animates (but this one does not) back to its value from the file, sets each
// animated property to its first keyframe and starts one keyframe action per track and one
// end action on the root node, all ordinary engine actions. When the end action fires the
// sequence is over: the running name becomes "", the delegate hears
// completedAnimationSequenceNamed, and then, unless the delegate started another sequence,
// the sequence's "next" sequence (if it declares one) starts.
//
// Under the director's time jump a chain that loops back to a sequence it already started
// in the same frame is an endless animation: like a repeat-forever action it goes on by one
// round per frame (the next round starts at the beginning of the next frame), so a jump
// always ends.
//
// Actions run only while their nodes are on the stage, so a sequence started on a tree that
// is not yet shown begins when the tree enters.
//
// Ownership: the reader attaches the manager to the root node of its file (as the node's
// user object), so it lives as long as that node; AnimationManager::forNode finds it. The
// manager keeps the other animated nodes alive but not the root, and not its delegate.
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "layout/Keyframe.h"
#include "layout/LayoutDocument.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AnimationManagerDelegate;
class Node;

class AnimationManager : public Ref {
  public:
    static AnimationManager* create();
    // The manager of the layout file whose root `node` is, or nullptr.
    static AnimationManager* forNode(const Node* node);

    // Starts the named sequence (a failed consistency check reports an unknown name).
    void runAnimationsForSequenceNamed(const std::string& name);
    // The playing sequence, "" when none plays.
    std::string getRunningSequenceName() const;
    // The sequence that plays by itself when the file is loaded, "" when none.
    std::string getAutoPlaySequenceName() const;
    // Stops the playing sequence where it is; nobody is told.
    void stopAnimations();
    // Back to how the reader left the tree: the playing sequence stops (nobody is told),
    // every animated property takes its value from the file again, and the sequence that
    // plays by itself starts anew. For a tree that is kept to be shown again.
    void rewind();

    bool hasSequence(const std::string& name) const;
    // Seconds, 0 for an unknown name.
    float getSequenceDuration(const std::string& name) const;
    std::vector<std::string> getSequenceNames() const;

    // Not retained: a delegate must outlive the manager or unset itself.
    void setDelegate(AnimationManagerDelegate* delegate) { m_delegate = delegate; }
    AnimationManagerDelegate* getDelegate() const { return m_delegate; }

    Node* getRootNode() const { return m_root; }

    // --- filled by the layout reader ---
    void setRootNode(Node* root) { m_root = root; }
    void setSequences(const std::vector<SequenceSpec>& sequences);
    // The same without copying: the list stays unchanged while the manager lives (a layout
    // file's sequences, shared by every tree built from the file).
    void setSequences(std::shared_ptr<const std::vector<SequenceSpec>> sequences);
    // Adds the track of `node` in the sequence with that index; the node's present value of
    // the property is remembered as its value from the file.
    void addTrack(Node* node, size_t sequence, const KeyframeTrack& track);
    // The same for a track that stays unchanged while the manager lives (not copied).
    void addTrack(Node* node, size_t sequence, std::shared_ptr<const KeyframeTrack> track);
    // Room for this many tracks, so adding them allocates once.
    void reserveTracks(size_t count);

  protected:
    AnimationManager();

  private:
    struct Track {
        Node* node;
        RefPtr<Node> keep; // null for the root, which owns this manager
        size_t sequence;
        std::shared_ptr<const KeyframeTrack> track;
    };
    struct BaseValue {
        Node* node;
        AnimatedProperty property;
        KeyframeValue value;
    };

    int findSequence(const std::string& name) const;
    bool animates(size_t sequence, const Node* node, AnimatedProperty property) const;
    void stopActions();
    void sequenceEnded(unsigned serial);

    std::shared_ptr<const std::vector<SequenceSpec>> m_sequences; // never null
    int m_autoPlay = -1; // index of the first sequence that plays by itself, -1 for none
    std::vector<Track> m_tracks;
    // The nodes of the tracks, each once, in the order of their first tracks (every stop
    // visits them).
    std::vector<Node*> m_trackNodes;
    std::vector<BaseValue> m_baseValues;
    Node* m_root = nullptr;
    AnimationManagerDelegate* m_delegate = nullptr;
    int m_running = -1;
    unsigned m_serial = 0; // counts sequence starts, so a stale end action is recognised
    bool m_startedAny = false; // a sequence was started once (so actions of ours may exist)
    // Time-jump mode: the sequences chained within the current frame, so that a chain that
    // comes round to one of them again (a loop, which never ends) waits for the next frame.
    uint64_t m_chainFrame = ~uint64_t(0);
    std::vector<int> m_chainedInFrame;
    int m_actionTag;       // tag of every action this manager starts
};

} // namespace eng
