/*
 * Turns the raw bytes of one method into an IlMethodBody, or throws IlFormatError with the defect.
 * The header gives the sizes and the locals; then one pass decodes the code, leaving branch
 * operands open and filing their target offsets in targetOffsets_. Once the instruction list is
 * complete, those offsets become pointers into it, exception clauses are checked against it, and
 * the stack check comes last. Operands point into the body's locals and instructions, so neither
 * vector may grow once such pointers exist.
 */
#include "interp/metadata/IlMethodBodyReader.h"

#include <string_view>

#include "interp/metadata/IlFormatError.h"
#include "interp/metadata/IlMethodBody.h"
#include "interp/metadata/IlMethodDef.h"
#include "interp/metadata/IlModuleLoader.h"
#include "interp/metadata/IlOpCodes.h"
#include "interp/metadata/IlStackHeights.h"

using Operand = IlOpCodes::Operand;

std::unique_ptr<IlMethodBody> IlMethodBodyReader::read(IlModuleLoader& loader,
                                                       const IlMethodDef& method,
                                                       std::span<const uint8_t> bytes,
                                                       std::string what) {
    IlMethodBodyReader reader(loader, method, bytes, std::move(what));
    reader.header();
    reader.instructions();
    reader.resolveTargets();
    // The flag is taken from a fat header; a tiny header has no bits for it.
    if (reader.moreSections_) reader.sections();
    // The check returns the defect as text, and an empty text means that none was found.
    if (std::string defect = IlStackHeights::check(method, *reader.body_); !defect.empty())
        reader.fail(defect);
    // Moving the pointer leaves the body at its place on the heap, so operands that point into its
    // vectors stay valid.
    return std::move(reader.body_);
}

// Members are initialised in the order of their declaration, so reader_ must stay declared before
// what_, which empties the parameter by moving from it.
IlMethodBodyReader::IlMethodBodyReader(IlModuleLoader& loader, const IlMethodDef& method,
                                       std::span<const uint8_t> bytes, std::string what)
    : loader_(loader),
      method_(method),
      reader_(bytes, IlModuleLoader::refusal(what)),
      what_(std::move(what)),
      body_(std::make_unique<IlMethodBody>()) {}

void IlMethodBodyReader::fail(const std::string& defect) const {
    throw IlFormatError(IlModuleLoader::refusal(what_ + ": " + defect));
}

// The low two bits of the first byte choose the form. A tiny header is that one byte, with the
// code size in its upper six bits: 0x2A has low bits 2 and a size of 42 >> 2 = 10. It keeps the
// default maxStack_ of 8 and has no locals.
void IlMethodBodyReader::header() {
    uint8_t first = reader_.u8();
    if ((first & 3) == 2) {
        body_->codeSize_ = first >> 2;
    } else if ((first & 3) == 3) {
        // The first byte is also the low half of the 16-bit flags, so a fat header is read again
        // from its start.
        reader_.seek(0);
        uint16_t flags = reader_.u16();
        // The top four bits count 4-byte units: flags 0x3013 give 3 * 4 = 12 bytes. Twelve is also
        // the least that holds the four fields read here, 2 + 2 + 4 + 4.
        uint32_t headerSize = (flags >> 12) * 4u;
        if (headerSize < 12) fail("fat header size " + std::to_string(headerSize));
        body_->maxStack_ = reader_.u16();
        body_->codeSize_ = reader_.u32();
        uint32_t localToken = reader_.u32();
        // The code begins where the stated size ends, which may be beyond the fields just read.
        reader_.seek(headerSize);
        moreSections_ = flags & 0x08;
        body_->initLocals_ = flags & 0x10;
        // A zero token means that the method has no local variables.
        if (localToken) {
            const auto types = loader_.localSignature(localToken, what_.c_str());
            for (size_t i = 0; i < types.size(); ++i)
                body_->locals_.emplace_back(static_cast<int>(i), types[i]);
        }
    } else {
        fail("unknown body header " + IlModuleLoader::hex(first));
    }
    if (body_->codeSize_ == 0) fail("empty code");
    // Kept for sections(), which locates the extra data from the end of the code.
    codeStart_ = reader_.position();
    if (body_->codeSize_ > reader_.remaining())
        fail("code size " + std::to_string(body_->codeSize_) + " runs past the end of its section");
    code_ = reader_.bytes(body_->codeSize_);
}

namespace {

// The instructions of well-formed code, counted without decoding operands, so the list is
// allocated once; a defect ends the count early and is reported by the decoding pass.
size_t countInstructions(std::span<const uint8_t> code) {
    // Each round consumes at least one byte, so the count cannot exceed the code size, even if a
    // switch claims a huge number of targets.
    size_t count = 0;
    for (size_t at = 0; at < code.size(); ++count) {
        uint8_t byte = code[at++];
        const IlOpCodes::Info* info = IlOpCodes::oneByte(byte);
        if (byte == 0xFE) info = at < code.size() ? IlOpCodes::twoByte(code[at++]) : nullptr;
        if (!info) return count + 1;
        size_t operand = IlOpCodes::operandSize(info->operand);
        // The length of a switch depends on its data: a count of 3 adds 12 bytes of displacements.
        if (info->operand == Operand::Switch && at + 4 <= code.size()) {
            uint32_t targets = code[at] | code[at + 1] << 8 | code[at + 2] << 16 |
                               static_cast<uint32_t>(code[at + 3]) << 24;
            operand += 4 * static_cast<size_t>(targets);
        }
        at += operand;
    }
    return count;
}

}  // namespace

// Offsets are counted from the first code byte, not from the header, because the reader here
// covers code_ alone.
void IlMethodBodyReader::instructions() {
    IlByteReader code(code_, IlModuleLoader::refusal(what_ + ": code"));
    auto& list = body_->instructions_;
    list.reserve(countInstructions(code_));
    while (!code.atEnd()) {
        auto offset = static_cast<uint32_t>(code.position());
        uint8_t byte = code.u8();
        const IlOpCodes::Info* info =
            byte == 0xFE ? IlOpCodes::twoByte(code.u8()) : IlOpCodes::oneByte(byte);
        if (!info) fail("unknown opcode at " + IlInstruction::label(offset));
        // Appended before its operand is decoded, because branches and switches record the index
        // of the last list entry in pendingTargets_.
        list.emplace_back(offset, 0, info->code, IlInstruction::Operand{});
        try {
            list.back().operand_ = operand(*info, offset, code);
        } catch (const IlFormatError& error) {
            // Name the instruction; the inner message already names the defect.
            std::string_view inner = error.what();
            // Fourteen is the length of the tested prefix. It is cut because fail() passes the
            // text through refusal() again.
            if (inner.starts_with("bad assembly: ")) inner.remove_prefix(14);
            fail("at " + IlInstruction::label(offset) + ": " + std::string(inner));
        }
        // A switch's size is its targets'.
        list.back().size_ = static_cast<uint8_t>(code.position() - offset);
    }
}

// Reads the operand in the form that info asks for and leaves the reader just behind it. Branches
// and switches return a placeholder that resolveTargets() replaces later; at serves the error
// messages.
IlInstruction::Operand IlMethodBodyReader::operand(const IlOpCodes::Info& info, uint32_t at,
                                                   IlByteReader& in) {
    const char* where = "operand";
    // In a method with a this parameter, argument 0 is that parameter and the declared ones shift
    // by one: argument 2 is parameters[1]. Without it, argument 2 is parameters[2].
    auto argument = [&](uint32_t number) -> IlInstruction::Operand {
        const auto& parameters = method_.parameters();
        if (method_.thisParameter()) {
            if (number == 0) return method_.thisParameter();
            --number;
        }
        if (number >= parameters.size())
            fail("argument " + std::to_string(number) + " out of range at " +
                 IlInstruction::label(at));
        return &parameters[number];
    };
    auto local = [&](uint32_t number) -> IlInstruction::Operand {
        if (number >= body_->locals_.size())
            fail("local variable " + std::to_string(number) + " out of range at " +
                 IlInstruction::label(at));
        // Points into the vector that header() filled, which must not change from here on.
        return &body_->locals_[number];
    };
    auto branch = [&](int64_t displacement, const IlByteReader& after) -> IlInstruction::Operand {
        // Displacements count from the end of the instruction: a 2-byte branch at offset 4 with
        // displacement 3 goes to 6 + 3 = 9. The 64-bit sum keeps extreme displacements from
        // wrapping before the range test.
        int64_t target = static_cast<int64_t>(after.position()) + displacement;
        if (target < 0 || target >= static_cast<int64_t>(code_.size()))
            fail("branch target of " + IlInstruction::label(at) + " outside the code");
        pendingTargets_.push_back({body_->instructions_.size() - 1, targetOffsets_.size(), 1});
        targetOffsets_.push_back(static_cast<uint32_t>(target));
        // The target may lie ahead and not be decoded yet, so the operand stays empty for now.
        return {};
    };
    IlInstruction::Operand result;
    switch (info.operand) {
        case Operand::None:
            break;
        case Operand::ShortI:
            result = static_cast<int8_t>(in.u8());
            break;
        case Operand::ShortU:
            result = in.u8();
            break;
        case Operand::I:
            result = static_cast<int32_t>(in.u32());
            break;
        case Operand::I8:
            result = static_cast<int64_t>(in.u64());
            break;
        case Operand::ShortR:
            result = in.f32();
            break;
        case Operand::R:
            result = in.f64();
            break;
        case Operand::ShortArg:
            result = argument(in.u8());
            break;
        case Operand::Arg:
            result = argument(in.u16());
            break;
        case Operand::ShortLocal:
            result = local(in.u8());
            break;
        case Operand::Local:
            result = local(in.u16());
            break;
        case Operand::ShortBranch: {
            // Read before the call, so that the reader already stands behind the operand when
            // branch() takes its position. The cast keeps the sign, so 0xFE means 2 bytes back.
            auto displacement = static_cast<int8_t>(in.u8());
            result = branch(displacement, in);
            break;
        }
        case Operand::Branch: {
            auto displacement = static_cast<int32_t>(in.u32());
            result = branch(displacement, in);
            break;
        }
        case Operand::Switch: {
            uint32_t count = in.u32();
            // Dividing the bytes left avoids the overflow that 4 * count could have, and the test
            // comes before storage grows with the count.
            if (count > in.remaining() / 4)
                fail("switch at " + IlInstruction::label(at) + " has more targets than code");
            // The whole table is read first, because its targets count from the byte after it. For
            // a switch at offset 0 with two entries that base is 1 + 4 + 8 = 13.
            std::vector<int32_t> displacements;
            for (uint32_t i = 0; i < count; ++i)
                displacements.push_back(static_cast<int32_t>(in.u32()));
            // One record covers the whole run of offsets: where it starts in targetOffsets_ and
            // how long it is. The run may be empty.
            pendingTargets_.push_back(
                {body_->instructions_.size() - 1, targetOffsets_.size(), displacements.size()});
            for (int32_t displacement : displacements) {
                int64_t target = static_cast<int64_t>(in.position()) + displacement;
                if (target < 0 || target >= static_cast<int64_t>(code_.size()))
                    fail("switch target of " + IlInstruction::label(at) + " outside the code");
                targetOffsets_.push_back(static_cast<uint32_t>(target));
            }
            result = IlInstruction::Targets{};
            break;
        }
        case Operand::Method:
            result = loader_.methodToken(in.u32(), where);
            break;
        case Operand::Field:
            result = loader_.fieldToken(in.u32(), where);
            break;
        case Operand::Type:
            result = loader_.typeToken(in.u32(), where);
            break;
        case Operand::String:
            result = loader_.userString(in.u32(), where);
            break;
        case Operand::Sig:
            result = loader_.callSite(in.u32(), where);
            break;
        case Operand::Token: {
            uint32_t token = in.u32();
            // The top byte of a token is the number of its metadata table, which decides what kind
            // of object it names.
            switch (token >> 24) {
                case MetadataTables::Field:
                    result = loader_.fieldToken(token, where);
                    break;
                case MetadataTables::MemberRef:
                    // Fields and methods share this table, so the token alone does not tell which
                    // one it is and the loader has to be asked.
                    if (loader_.isFieldReference(token))
                        result = loader_.fieldToken(token, where);
                    else
                        result = loader_.methodToken(token, where);
                    break;
                case MetadataTables::MethodDef:
                case MetadataTables::MethodSpec:
                    result = loader_.methodToken(token, where);
                    break;
                default:
                    result = loader_.typeToken(token, where);
            }
            break;
        }
    }
    return result;
}

// Refuses an offset inside an instruction, which the range tests of the decoding pass let through.
// The from offset is just for the message.
const IlInstruction* IlMethodBodyReader::target(uint32_t offset, uint32_t from) const {
    const IlInstruction* found = body_->instructionAt(offset);
    if (!found)
        fail("branch target " + IlInstruction::label(offset) + " of " + IlInstruction::label(from) +
             " is not an instruction start");
    return found;
}

// Runs after the last instruction has been appended, because growth of the vector could move its
// elements and leave these pointers dangling.
void IlMethodBodyReader::resolveTargets() {
    for (const PendingTargets& pending : pendingTargets_) {
        IlInstruction& instruction = body_->instructions_[pending.instruction];
        std::span<const uint32_t> offsets(targetOffsets_.data() + pending.first, pending.count);
        if (instruction.code() == CodeEx::Switch) {
            IlInstruction::Targets::List targets;
            targets.reserve(offsets.size());
            for (uint32_t offset : offsets) targets.push_back(target(offset, instruction.offset()));
            instruction.operand_ = IlInstruction::Targets(std::move(targets));
        } else {
            // A branch files one offset, so the run has a front.
            instruction.operand_ = target(offsets.front(), instruction.offset());
        }
    }
}

// An exclusive end may equal the code size, where no instruction starts; a start may not, so its
// callers pass false for endAllowed.
void IlMethodBodyReader::checkBoundary(uint32_t offset, const char* what, bool endAllowed) const {
    if (endAllowed && offset == body_->codeSize_) return;
    if (!body_->instructionAt(offset))
        fail(std::string("exception clause ") + what + " " + IlInstruction::label(offset) +
             " is not an instruction start");
}

// Walks the chain of extra sections behind the code, for as long as each one sets the bit that
// announces another.
void IlMethodBodyReader::sections() {
    bool more = true;
    size_t position = codeStart_ + body_->codeSize_;
    while (more) {
        // Sections start at multiples of 4, counted from the start of the body's bytes: 29 moves
        // up to 32, and 32 stays.
        reader_.seek((position + 3) & ~size_t{3});
        size_t start = reader_.position();
        uint8_t kind = reader_.u8();
        bool fat = kind & 0x40;
        more = kind & 0x80;
        uint32_t size = 0;
        // Both forms have a 4-byte header: the fat one has a 3-byte little-endian size, the small
        // one a 1-byte size and two bytes that are skipped.
        if (fat) {
            size = reader_.u8();
            size |= reader_.u8() << 8;
            size |= reader_.u8() << 16;
        } else {
            size = reader_.u8();
            reader_.skip(2);
        }
        // The size includes the header, so a smaller one would wrap in the subtraction below, and
        // zero would keep the walk in the same place.
        if (size < 4) fail("extra section size " + std::to_string(size));
        // Sections of other kinds are passed over by their size.
        if ((kind & 0x3F) == 0x01) {
            uint32_t clauseSize = fat ? 24 : 12;
            // A small section of 28 bytes holds (28 - 4) / 12 = 2 clauses.
            clauses(fat, (size - 4) / clauseSize);
        }
        // Computed from the section's start, so bytes left over behind the last full clause do not
        // shift the next section.
        position = start + size;
        if (position > reader_.position() + reader_.remaining())
            fail("extra section runs past the end of its section");
    }
}

// The fields come in the same order in both forms, but a small clause has 2-byte flags and starts
// and 1-byte lengths. The last field is 4 bytes wide in both, which makes 12 bytes against 24.
void IlMethodBodyReader::clauses(bool fat, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t flags = fat ? reader_.u32() : reader_.u16();
        IlExceptionClause::Ranges ranges{};
        uint32_t tryLength = 0, handlerLength = 0;
        ranges.tryStart = fat ? reader_.u32() : reader_.u16();
        tryLength = fat ? reader_.u32() : reader_.u8();
        ranges.handlerStart = fat ? reader_.u32() : reader_.u16();
        handlerLength = fat ? reader_.u32() : reader_.u8();
        uint32_t extra = reader_.u32();
        if (tryLength > body_->codeSize_ || handlerLength > body_->codeSize_)
            fail("exception clause " + std::to_string(i) + " longer than the code");
        // Ranges are stored with exclusive ends: a start of 4 and a length of 6 give an end of 10.
        // A handler that starts at 10 then touches the try block without overlapping it.
        ranges.tryEnd = ranges.tryStart + tryLength;
        ranges.handlerEnd = ranges.handlerStart + handlerLength;
        // The boundary checks need the finished instruction list, which is why sections are read
        // after the code.
        checkBoundary(ranges.tryStart, "try start", false);
        checkBoundary(ranges.tryEnd, "try end", true);
        checkBoundary(ranges.handlerStart, "handler start", false);
        checkBoundary(ranges.handlerEnd, "handler end", true);
        // A handler inside its own try block would catch its own failures for ever.
        if (ranges.handlerStart < ranges.tryEnd && ranges.tryStart < ranges.handlerEnd)
            fail("exception clause " + std::to_string(i) + " handler overlaps its try block");
        IlExceptionClause::Kind kind;
        const IlTypeRef* catchType = nullptr;
        uint32_t filterStart = 0;
        // The last field changes meaning with the kind: a type token for a catch, a code offset
        // for a filter, and not used for the other two.
        switch (flags & 7) {
            case 0:
                kind = IlExceptionClause::Kind::Catch;
                catchType = loader_.typeToken(extra, (what_ + ": catch type").c_str());
                break;
            case 1:
                kind = IlExceptionClause::Kind::Filter;
                filterStart = extra;
                // A filter is code of its own, so its start has to be an instruction as well.
                checkBoundary(filterStart, "filter start", false);
                break;
            case 2:
                kind = IlExceptionClause::Kind::Finally;
                break;
            case 4:
                kind = IlExceptionClause::Kind::Fault;
                break;
            default:
                fail("exception clause kind " + std::to_string(flags));
        }
        body_->clauses_.emplace_back(kind, ranges, catchType, filterStart);
    }
}
