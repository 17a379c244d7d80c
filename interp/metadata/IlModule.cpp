/*
 * Creates a module from an assembly image and later attaches debug sequence points to its method
 * bodies. Loading is left to IlModuleLoader, which writes straight into the module's private
 * lists.
 */
#include "interp/metadata/IlModule.h"

#include "interp/metadata/IlFieldDef.h"
#include "interp/metadata/IlFormatError.h"
#include "interp/metadata/IlGenericInstanceMethod.h"
#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlModuleLoader.h"
#include "interp/metadata/IlTypeDef.h"
#include "interp/metadata/SymbolReader.h"

std::unique_ptr<IlModule> IlModule::read(std::vector<uint8_t> image) {
    std::unique_ptr<IlModule> module(new IlModule);
    module->image_ = std::move(image);
    // The loader is built over module->image_, so the image must be moved in first. If it throws,
    // the half-filled module is destroyed with the unique_ptr.
    IlModuleLoader(*module).load();
    return module;
}

IlModule::~IlModule() = default;

void IlModule::readSymbols(std::unique_ptr<SymbolReader> reader) {
    if (!reader) throw IlFormatError("no symbol reader");
    // Check every method first, so that a bad file leaves the module as it was.
    std::vector<std::pair<IlMethodBody*, const std::vector<IlSequencePoint>*>> matched;
    for (auto& method : methods_) {
        IlMethodBody* body = method->body_.get();
        const auto* points = reader->sequencePoints(method->token());
        if (!body || !points) continue;
        for (const auto& point : *points) {
            if (!body->instructionAt(point.offset()))
                throw IlFormatError("bad symbol file: sequence point " +
                                    IlInstruction::label(point.offset()) + " of " +
                                    method->declaringType()->fullName() + "::" + method->name() +
                                    " is not an instruction start");
        }
        matched.emplace_back(body, points);
    }
    for (auto& [body, points] : matched) {
        // The instructions keep pointers into points_, so the copy comes first, then every old
        // pointer is cleared, then the new ones are set.
        body->points_ = *points;
        for (auto& instruction : body->instructions_) instruction.sequencePoint_ = nullptr;
        for (const auto& point : body->points_) {
            IlInstruction* instruction = body->instructionAt(point.offset());
            // When several points share an offset, the first in the list wins.
            if (!instruction->sequencePoint_) instruction->sequencePoint_ = &point;
        }
    }
    symbols_ = std::move(reader);
}
