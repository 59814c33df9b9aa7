/*
 * Plays named keyframe sequences by giving each animated node one tagged action per track, plus an
 * end action on the root that reports when the sequence's duration is over. Sequences must be set
 * before tracks are added, since tracks refer to them by index. Adding a track also records the
 * property's current value, which is put back whenever a sequence that does not animate it starts.
 * Each start and stop raises m_serial, so an end call or a postponed chain from an earlier run can
 * be recognised and ignored. When a sequence ends, the delegate is told first and then the
 * sequence named as next is started.
 */
#include "layout/AnimationManager.h"

#include "base/Log.h"
#include "director/Director.h"
#include "director/Scheduler.h"
#include "layout/AnimationManagerDelegate.h"
#include "layout/KeyframeAction.h"
#include "layout/SequenceEndAction.h"
#include "scene/Node.h"

#include <algorithm>

namespace eng {

namespace {
// Each manager tags its actions with a tag of its own, far from the small tags game code uses,
// so two managers animating the same node (a nested file's root) never stop each other.
int nextActionTag() {
    static int next = 0x4C000000;
    return next++;
}
} // namespace

namespace {
// One shared empty list stands in for no sequences, so m_sequences is never null and can be
// dereferenced without a check.
const std::shared_ptr<const std::vector<SequenceSpec>>& noSequences() {
    static const std::shared_ptr<const std::vector<SequenceSpec>> none =
        std::make_shared<const std::vector<SequenceSpec>>();
    return none;
}
} // namespace

AnimationManager::AnimationManager() : m_sequences(noSequences()), m_actionTag(nextActionTag()) {}

AnimationManager* AnimationManager::create() {
    auto* m = new AnimationManager();
    m->autorelease();
    return m;
}

// Gives null when the node has no user object or one of another type.
AnimationManager* AnimationManager::forNode(const Node* node) {
    if (!node)
        return nullptr;
    return dynamic_cast<AnimationManager*>(node->getUserObject());
}

void AnimationManager::setSequences(const std::vector<SequenceSpec>& sequences) {
    setSequences(std::make_shared<const std::vector<SequenceSpec>>(sequences));
}

void AnimationManager::setSequences(std::shared_ptr<const std::vector<SequenceSpec>> sequences) {
    m_sequences = sequences ? std::move(sequences) : noSequences();
    // Remembers the first sequence marked for auto play, or -1 for none; rewind() starts it by
    // this index.
    m_autoPlay = -1;
    for (size_t i = 0; i < m_sequences->size(); ++i)
        if ((*m_sequences)[i].autoPlay) {
            m_autoPlay = static_cast<int>(i);
            break;
        }
}

int AnimationManager::findSequence(const std::string& name) const {
    const std::vector<SequenceSpec>& sequences = *m_sequences;
    for (size_t i = 0; i < sequences.size(); ++i)
        if (sequences[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool AnimationManager::hasSequence(const std::string& name) const {
    return findSequence(name) >= 0;
}

float AnimationManager::getSequenceDuration(const std::string& name) const {
    int i = findSequence(name);
    return i < 0 ? 0 : (*m_sequences)[static_cast<size_t>(i)].duration;
}

std::vector<std::string> AnimationManager::getSequenceNames() const {
    std::vector<std::string> names;
    for (const SequenceSpec& s : *m_sequences)
        names.push_back(s.name);
    return names;
}

std::string AnimationManager::getRunningSequenceName() const {
    return m_running < 0 ? std::string() : (*m_sequences)[static_cast<size_t>(m_running)].name;
}

std::string AnimationManager::getAutoPlaySequenceName() const {
    for (const SequenceSpec& s : *m_sequences)
        if (s.autoPlay)
            return s.name;
    return std::string();
}

void AnimationManager::addTrack(Node* node, size_t sequence, const KeyframeTrack& track) {
    if (!node || sequence >= m_sequences->size() || track.keyframes.empty())
        return;
    addTrack(node, sequence, std::make_shared<const KeyframeTrack>(track));
}

void AnimationManager::addTrack(Node* node, size_t sequence, std::shared_ptr<const KeyframeTrack> track) {
    if (!node || !track || sequence >= m_sequences->size() || track->keyframes.empty())
        return;
    // Read before the track is moved into the list below, after which the pointer is empty.
    const AnimatedProperty property = track->property;
    // The root is stored without a reference: if it holds this manager as its user object, a
    // reference back would form a cycle that keeps both alive. This relies on m_root being set
    // before its tracks are added. Other nodes are kept alive by their tracks.
    m_tracks.push_back(Track{node, node == m_root ? nullptr : RefPtr<Node>(node), sequence, std::move(track)});
    if (std::find(m_trackNodes.begin(), m_trackNodes.end(), node) == m_trackNodes.end())
        m_trackNodes.push_back(node);
    // The base value is read only for the first track of a node and property, whichever sequence
    // that track belongs to; later tracks share it.
    bool known = std::any_of(m_baseValues.begin(), m_baseValues.end(), [&](const BaseValue& b) {
        return b.node == node && b.property == property;
    });
    if (!known)
        m_baseValues.push_back({node, property, readAnimatedProperty(node, property)});
}

// Each addTrack() call appends at most one element to each of these lists, so the number of tracks
// is enough for all three.
void AnimationManager::reserveTracks(size_t count) {
    m_tracks.reserve(count);
    m_trackNodes.reserve(count);
    m_baseValues.reserve(count);
}

bool AnimationManager::animates(size_t sequence, const Node* node, AnimatedProperty property) const {
    return std::any_of(m_tracks.begin(), m_tracks.end(), [&](const Track& t) {
        return t.sequence == sequence && t.node == node && t.track->property == property;
    });
}

// Leaves m_running and m_serial alone; callers update them.
void AnimationManager::stopActions() {
    // Only this manager tags actions with its tag, and it has started none before its first
    // sequence.
    if (!m_startedAny)
        return;
    auto stopOn = [this](Node* n) {
        // A node can carry several actions with this tag, one for each animated property, and the
        // root has the end action as well, so stopping repeats until none is left.
        while (n->getActionByTag(m_actionTag))
            n->stopActionByTag(m_actionTag);
    };
    // The root is handled even when no track animates it, because the end action runs there.
    if (m_root)
        stopOn(m_root);
    // Each animated node once, in the order of their first tracks (the root is done).
    for (Node* n : m_trackNodes)
        if (n != m_root)
            stopOn(n);
}

void AnimationManager::stopAnimations() {
    stopActions();
    m_running = -1;
    // Makes a chain still waiting in the scheduler's queue find a different serial and do nothing.
    ++m_serial;
}

void AnimationManager::rewind() {
    stopAnimations();
    for (const BaseValue& b : m_baseValues)
        applyAnimatedProperty(b.node, b.property, b.value);
    // No real frame count reaches this value, so the next chained sequence in time-jump mode
    // begins with an empty record.
    m_chainFrame = ~uint64_t(0);
    m_chainedInFrame.clear();
    if (m_autoPlay >= 0)
        runAnimationsForSequenceNamed((*m_sequences)[static_cast<size_t>(m_autoPlay)].name);
}

void AnimationManager::runAnimationsForSequenceNamed(const std::string& name) {
    int index = findSequence(name);
    if (index < 0) {
        std::string msg = "AnimationManager: no sequence named \"" + name + "\"";
        ENG_ASSERT(false, msg.c_str());
        return;
    }
    // Without a root there is no node to carry the end action, so nothing is started.
    if (!m_root)
        return;
    stopActions();
    const size_t seq = static_cast<size_t>(index);
    m_running = index;
    const unsigned serial = ++m_serial;
    m_startedAny = true;

    // Properties this sequence does not animate return to their base values. If the previous
    // sequence moved a node and this one does not, the node goes back to its recorded position
    // instead of staying where it was left.
    for (const BaseValue& b : m_baseValues)
        if (!animates(seq, b.node, b.property))
            applyAnimatedProperty(b.node, b.property, b.value);
    for (const Track& t : m_tracks) {
        if (t.sequence != seq)
            continue;
        // Applied at once, so the node shows the starting pose before its action takes a first
        // step.
        applyAnimatedProperty(t.node, t.track->property, t.track->keyframes.front().value);
        // A track that ends at time 0 is finished once its first value is set and needs no action.
        if (t.track->getEndTime() <= 0)
            continue;
        KeyframeAction* action = KeyframeAction::create(t.track);
        action->setTag(m_actionTag);
        t.node->runAction(action);
    }
    // The callback holds a reference, so the manager lives at least as long as the end action can
    // still call it.
    RefPtr<AnimationManager> self(this);
    SequenceEndAction* end = SequenceEndAction::create((*m_sequences)[seq].duration,
                                                       [self, serial]() { self->sequenceEnded(serial); });
    end->setTag(m_actionTag);
    m_root->runAction(end);
}

void AnimationManager::sequenceEnded(unsigned serial) {
    // Ignores the end of a run that has since been stopped or replaced.
    if (serial != m_serial || m_running < 0)
        return;
    // The list is shared and never changed, so holding it keeps `ended` valid whatever the
    // delegate does.
    const std::shared_ptr<const std::vector<SequenceSpec>> sequences = m_sequences;
    const SequenceSpec& ended = (*sequences)[static_cast<size_t>(m_running)];
    // Cleared before the delegate is called, so the delegate sees no running sequence and may
    // start one itself.
    m_running = -1;
    if (m_delegate)
        m_delegate->completedAnimationSequenceNamed(ended.name.c_str());
    // The delegate may have started a sequence of its own: that one wins over the chain.
    if (serial != m_serial || ended.next.empty())
        return;
    Director* director = Director::getInstance();
    // A time jump can finish a whole sequence within one frame, so a loop would chain without end.
    // If A leads to B and B back to A, the record grows to B, then B and A; when A ends again, B
    // is found in it and its start is put off to the main-thread queue.
    if (director->isTimeJump()) {
        const int next = findSequence(ended.next);
        if (director->getTotalFrames() != m_chainFrame) {
            m_chainFrame = director->getTotalFrames();
            m_chainedInFrame.clear();
        }
        if (next >= 0 && std::find(m_chainedInFrame.begin(), m_chainedInFrame.end(), next) != m_chainedInFrame.end()) {
            RefPtr<AnimationManager> self(this);
            // The manager holds its root only as a plain pointer, so the queued function keeps the
            // node alive until it has run.
            RefPtr<Node> root(m_root);
            const std::string name = ended.next;
            director->getScheduler()->performFunctionInMainThread([self, root, serial, name]() {
                // Unless another sequence started (or this one was stopped) meanwhile.
                if (self->m_serial == serial && self->m_running < 0)
                    self->runAnimationsForSequenceNamed(name);
            });
            return;
        }
        m_chainedInFrame.push_back(next);
    }
    // A next name that matches no sequence ends in the assertion there, and nothing starts.
    runAnimationsForSequenceNamed(ended.next);
}

} // namespace eng
