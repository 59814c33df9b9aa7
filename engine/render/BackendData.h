// A slot in which a renderer backend keeps its own state for an engine object (a GL texture
// name, a compiled program). The object owns it, so the backend state dies with the object.
#pragma once

namespace eng {

class BackendData {
public:
    virtual ~BackendData() = default;
};

} // namespace eng
