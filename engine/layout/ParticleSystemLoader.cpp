/*
 * Builds particle systems for the layout reader in two steps. createNode makes the system from its
 * particle file, which has to be known before there is a node at all; onApplyProperties then lays
 * the layout's overrides over what that file set. A nullptr from the first step or false from the
 * second means failure.
 */
#include "layout/ParticleSystemLoader.h"

#include "base/Log.h"
#include "layout/LayoutDocument.h"
#include "layout/LayoutReader.h"
#include "platform/FileUtils.h"
#include "scene/ParticleSystem.h"

namespace eng {

ParticleSystemLoader* ParticleSystemLoader::create() {
    auto* l = new ParticleSystemLoader();
    l->autorelease();
    return l;
}

Node* ParticleSystemLoader::createNode(Node*, LayoutReader* reader) {
    // createNode is given no spec, so it asks the reader for the one being built.
    const NodeSpec* spec = reader->getCurrentNodeSpec();
    if (!spec)
        return nullptr;
    std::string file;
    if (!reader->optionalString(*spec, "file", file))
        return nullptr;
    // An absent "file" leaves the string empty and ends here too, with the same message as a name
    // that is not on disk.
    if (file.empty() || !FileUtils::getInstance().isFileExist(file)) {
        reader->reportError("particle file \"" + file + "\" not found");
        return nullptr;
    }
    ParticleSystem* system = ParticleSystem::create(file);
    // The error is reported but not returned on: the null system falls through to the return below
    // and signals the failure.
    if (!system)
        reader->reportError("particle file \"" + file + "\" cannot be used");
    return system;
}

bool ParticleSystemLoader::onApplyProperties(Node* node, const NodeSpec& spec, const Size& parentSize,
                                             LayoutReader* reader) {
    if (!NodeLoader::onApplyProperties(node, spec, parentSize, reader))
        return false;
    // A derived loader may override createNode and make something else, hence the checked cast.
    // Where assertions are compiled out, such a node skips the particle settings and loading goes
    // on.
    auto* system = dynamic_cast<ParticleSystem*>(node);
    ENG_ASSERT(system != nullptr, "ParticleSystemLoader: the loader made no ParticleSystem");
    if (!system)
        return true;
    std::string positionType;
    // The defaults come from the system itself, so a key the layout leaves out writes back the
    // value already there. With a file rate of 50 and no "emissionRate", setEmissionRate gets 50
    // again.
    bool autoRemove = system->isAutoRemoveOnFinish(), active = true;
    float duration = system->getDuration(), rate = system->getEmissionRate(), life = system->getLife();
    int total = system->getTotalParticles();
    if (!reader->optionalString(spec, "positionType", positionType) ||
        !reader->optionalBool(spec, "autoRemove", autoRemove) ||
        !reader->optionalBool(spec, "active", active) || !reader->optionalFloat(spec, "duration", duration) ||
        !reader->optionalFloat(spec, "emissionRate", rate) || !reader->optionalFloat(spec, "life", life) ||
        !reader->optionalInt(spec, "totalParticles", total))
        return false;
    // Checked before the first setter, so a refused layout leaves the system as the file made it.
    // A total of 100000 passes, 100001 fails.
    if (rate < 0 || life < 0 || total < 0 || total > 100000) {
        reader->reportError("particle settings out of range");
        return false;
    }
    if (!positionType.empty()) {
        if (positionType == "free")
            system->setPositionType(ParticleSystem::PositionType::Free);
        else if (positionType == "relative")
            system->setPositionType(ParticleSystem::PositionType::Relative);
        else if (positionType == "grouped")
            system->setPositionType(ParticleSystem::PositionType::Grouped);
        else {
            reader->reportError("unknown positionType \"" + positionType + "\"");
            return false;
        }
    }
    system->setAutoRemoveOnFinish(autoRemove);
    system->setDuration(duration);
    system->setEmissionRate(rate);
    system->setLife(life);
    // The count is set only when it differs, so a layout that does not override it never triggers
    // a resize of the system.
    if (total != system->getTotalParticles())
        system->setTotalParticles(total);
    // Stopping comes last, after the settings are in place. True does nothing here: the system
    // stays in the state it was created in.
    if (!active)
        system->stopSystem();
    return true;
}

} // namespace eng
