// Loader of "ParticleSystem": an effect from our particle file format. Properties: "file"
// (required; a missing or damaged file fails the layout), "positionType" ("free",
// "relative", "grouped"), "autoRemove" (remove itself when finished), "active" (false: made
// stopped), and overrides of the file's "duration", "emissionRate", "life" and
// "totalParticles".
#pragma once

#include "layout/NodeLoader.h"

namespace eng {

class ParticleSystemLoader : public NodeLoader {
  public:
    static ParticleSystemLoader* create();
    ParticleSystemLoader() = default;

    Node* createNode(Node* parent, LayoutReader* reader) override;
    bool onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                           LayoutReader* reader) override;
};

} // namespace eng
