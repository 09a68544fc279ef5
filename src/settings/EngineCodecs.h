/*
 * Adapts the dialer's Engine to both codec interfaces, so that one object serves
 * ApplyCodecPriorities as both engine and catalog; the Engine must outlive it.
 */
#pragma once

#include "settings/CodecFile.h"
#include "telephony/Engine.h"

#include <QStringList>

namespace orvanta {

// The codec entry points of the dialer's engine.
class EngineCodecs : public CodecPriorityEngine, public CodecCatalog {
public:
    explicit EngineCodecs(Engine& engine) : engine_(engine) {}

    void setCodecPriority(const QByteArray& codec, int priority) override;
    bool disableUnnamedCodecs() override;
    QStringList availableCodecs() const override;

private:
    Engine& engine_;
};

}
