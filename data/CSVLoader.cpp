/*
 * Parses a CSV text into typed columns and gives their cells back by row. Load takes the first
 * line as names and the second as type words, skips the third, and sends later rows through
 * CSVTokenize to AddField, which converts each field by its column's type. An empty field still
 * takes a row, so row numbers agree across columns. A wrong header or field count makes Load
 * return false, while a field that does not fit its type throws std::runtime_error.
 */
#include "data/CSVLoader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <utility>

#include "engine/codec/Strings.h"

namespace {

using DataType = CSVLoader::DataType;

// The array size has to equal the number of entries: a spare slot would hold an empty word, which
// an empty type field would then match. "double" maps to Float, so its cells are read as float and
// 16777217 comes back as 16777216.
constexpr std::array<std::pair<std::string_view, DataType>, 19> kTypeWords = {{
    {"double", DataType::Float},      {"sbyte", DataType::Integer8},
    {"int8", DataType::Integer8},     {"byte", DataType::UInteger8},
    {"uint8", DataType::UInteger8},   {"short", DataType::Integer16},
    {"int16", DataType::Integer16},   {"ushort", DataType::UInteger16},
    {"uint16", DataType::UInteger16}, {"int", DataType::Integer32},
    {"int32", DataType::Integer32},   {"uint", DataType::UInteger32},
    {"uint32", DataType::UInteger32}, {"long", DataType::Integer64},
    {"int64", DataType::Integer64},   {"ulong", DataType::UInteger64},
    {"uint64", DataType::UInteger64}, {"string", DataType::String},
    {"boolean", DataType::Boolean},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    // The casts are needed since tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

[[noreturn]] void refuseField(std::string_view field, const std::string& column, const char* what) {
    throw std::runtime_error("CSV field \"" + std::string(field) + "\" of column \"" + column +
                             "\" is not " + what);
}

template <typename T>
T parseNumber(std::string_view field, const std::string& column, const char* what) {
    // Blanks around the number and one leading '+' are allowed here; from_chars itself accepts
    // neither.
    std::string_view text = trimmed(field);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // The number reader also takes "inf", "infinity" and "nan"; a number column does not.
    if constexpr (std::is_floating_point_v<T>) {
        const bool letters = std::any_of(text.begin(), text.end(), [](char c) {
            return std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E';
        });
        if (letters) refuseField(field, column, what);
    }
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring end at the end of the text refuses "12x", and "1.5" in an integer column. error
    // covers numbers too large for T, and a minus sign where T is unsigned.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        refuseField(field, column, what);
    return value;
}

template <typename T>
T parseInteger(std::string_view field, const std::string& column, const char* what) {
    using Wide = std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>;
    // Read in 64 bits first, so the range test sees the real number: "300" in a byte column is
    // refused, where a bare cast to uint8 would store 44.
    const Wide wide = parseNumber<Wide>(field, column, what);
    if (wide < std::numeric_limits<T>::min() || wide > std::numeric_limits<T>::max())
        refuseField(field, column, what);
    return static_cast<T>(wide);
}

}  // namespace

const CSVLoader::Data* CSVLoader::Column::cell(std::int32_t row) const {
    // Null for a row out of range and for an empty field alike; the getters turn both into zero,
    // false or an empty text.
    if (row < 0 || row >= RowCount() || !datas[row]) return nullptr;
    return &*datas[row];
}

bool CSVLoader::Column::IsEmpty(std::int32_t row) const {
    return cell(row) == nullptr;
}

CSVLoader::Data& CSVLoader::Column::add() {
    // Appends a filled slot, so a cell holding zero can still be told apart from an empty one.
    return datas.emplace_back(Data{}).value();
}

// Each case returns the type that belongs to Type. An empty cell looks like a real zero, false or
// empty text here; IsEmpty tells them apart.
CSVLoader::Value CSVLoader::Column::GetValue(std::int32_t row) const {
    switch (Type) {
        case DataType::Float:
            return GetFloat(row);
        case DataType::Integer8:
            return GetInteger8(row);
        case DataType::UInteger8:
            return GetUInteger8(row);
        case DataType::Integer16:
            return GetInteger16(row);
        case DataType::UInteger16:
            return GetUInteger16(row);
        case DataType::Integer32:
            return GetInteger32(row);
        case DataType::UInteger32:
            return GetUInteger32(row);
        case DataType::Integer64:
            return GetInteger64(row);
        case DataType::UInteger64:
            return GetUInteger64(row);
        case DataType::String:
            return GetString(row);
        case DataType::Boolean:
            return GetBoolean(row);
    }
    return GetString(row);
}

// The getters do not look at Type: the caller has to use the one for the column's type, the member
// its adder filled.
float CSVLoader::Column::GetFloat(std::int32_t row) const {
    const Data* data = cell(row);
    return data ? data->number : 0;
}
std::int8_t CSVLoader::Column::GetInteger8(std::int32_t row) const {
    // Signed cells share the unsigned member of their width: -1 is stored as 255, and the cast
    // back gives -1. The other signed getters and adders work the same way.
    return static_cast<std::int8_t>(GetUInteger8(row));
}
std::uint8_t CSVLoader::Column::GetUInteger8(std::int32_t row) const {
    const Data* data = cell(row);
    return data ? data->int8 : 0;
}
std::int16_t CSVLoader::Column::GetInteger16(std::int32_t row) const {
    return static_cast<std::int16_t>(GetUInteger16(row));
}
std::uint16_t CSVLoader::Column::GetUInteger16(std::int32_t row) const {
    const Data* data = cell(row);
    return data ? data->int16 : 0;
}
std::int32_t CSVLoader::Column::GetInteger32(std::int32_t row) const {
    return static_cast<std::int32_t>(GetUInteger32(row));
}
std::uint32_t CSVLoader::Column::GetUInteger32(std::int32_t row) const {
    const Data* data = cell(row);
    return data ? data->int32 : 0;
}
std::int64_t CSVLoader::Column::GetInteger64(std::int32_t row) const {
    return static_cast<std::int64_t>(GetUInteger64(row));
}
std::uint64_t CSVLoader::Column::GetUInteger64(std::int32_t row) const {
    const Data* data = cell(row);
    return data ? data->int64 : 0;
}
bool CSVLoader::Column::GetBoolean(std::int32_t row) const {
    const Data* data = cell(row);
    return data && data->boolean;
}
std::string CSVLoader::Column::GetString(std::int32_t row) const {
    const Data* data = cell(row);
    return data ? data->text : std::string();
}

void CSVLoader::Column::AddFloat(float value) {
    add().number = value;
}
void CSVLoader::Column::AddInteger8(std::int8_t value) {
    AddUInteger8(static_cast<std::uint8_t>(value));
}
void CSVLoader::Column::AddUInteger8(std::uint8_t value) {
    add().int8 = value;
}
void CSVLoader::Column::AddInteger16(std::int16_t value) {
    AddUInteger16(static_cast<std::uint16_t>(value));
}
void CSVLoader::Column::AddUInteger16(std::uint16_t value) {
    add().int16 = value;
}
void CSVLoader::Column::AddInteger32(std::int32_t value) {
    AddUInteger32(static_cast<std::uint32_t>(value));
}
void CSVLoader::Column::AddUInteger32(std::uint32_t value) {
    add().int32 = value;
}
void CSVLoader::Column::AddInteger64(std::int64_t value) {
    AddUInteger64(static_cast<std::uint64_t>(value));
}
void CSVLoader::Column::AddUInteger64(std::uint64_t value) {
    add().int64 = value;
}
void CSVLoader::Column::AddString(std::string value) {
    add().text = std::move(value);
}
void CSVLoader::Column::AddBoolean(bool value) {
    add().boolean = value;
}

void CSVLoader::Column::AddField(std::string_view field) {
    // Keeps a row for the missing field, so that later rows stay in step with the other columns.
    // This applies to string columns too, where a quoted empty text and no text at all read the
    // same.
    if (field.empty()) return AddEmpty();
    switch (Type) {
        case DataType::Float:
            return AddFloat(parseNumber<float>(field, Name, "a number"));
        case DataType::Integer8:
            return AddInteger8(parseInteger<std::int8_t>(field, Name, "an int8"));
        case DataType::UInteger8:
            return AddUInteger8(parseInteger<std::uint8_t>(field, Name, "a uint8"));
        case DataType::Integer16:
            return AddInteger16(parseInteger<std::int16_t>(field, Name, "an int16"));
        case DataType::UInteger16:
            return AddUInteger16(parseInteger<std::uint16_t>(field, Name, "a uint16"));
        case DataType::Integer32:
            return AddInteger32(parseInteger<std::int32_t>(field, Name, "an int32"));
        case DataType::UInteger32:
            return AddUInteger32(parseInteger<std::uint32_t>(field, Name, "a uint32"));
        case DataType::Integer64:
            return AddInteger64(parseInteger<std::int64_t>(field, Name, "an int64"));
        case DataType::UInteger64:
            return AddUInteger64(parseInteger<std::uint64_t>(field, Name, "a uint64"));
        case DataType::String:
            return AddString(std::string(field));
        case DataType::Boolean:
            // Any other text, "true" with blanks around it included, reads as false instead of
            // being refused.
            return AddBoolean(equalsIgnoringCase(field, "true"));
    }
}

std::optional<CSVLoader::DataType> CSVLoader::TypeOfWord(std::string_view word) {
    for (const auto& [name, type] : kTypeWords)
        if (equalsIgnoringCase(word, name)) return type;
    return std::nullopt;
}

bool CSVLoader::CSVTokenize(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    if (line.empty() || line.starts_with("//")) return false;
    std::size_t at = 0;
    while (at < line.size()) {
        if (line[at] == '"') {
            std::string text;
            bool closed = false;
            for (++at; at < line.size(); ++at) {
                if (line[at] != '"') {
                    text += line[at];
                } else if (at + 1 < line.size() && line[at + 1] == '"') {
                    // A doubled quote inside a quoted field stands for one quote character: "a""b"
                    // gives a"b.
                    text += '"';
                    ++at;
                } else {
                    closed = true;
                    ++at;
                    break;
                }
            }
            // An unclosed quote, or text glued to the closing one, leaves the line unreadable.
            if (!closed || (at < line.size() && line[at] != ',' && line[at] != '\0')) {
                fields.clear();
                return false;
            }
            fields.push_back(std::move(text));
            if (at < line.size()) ++at;
            continue;
        }
        std::size_t end = line[at] == ',' ? at : std::min(line.find(',', at), line.size());
        fields.emplace_back(line.substr(at, end - at));
        at = end;
        // After an unquoted field, a comma at the very end of the line adds one more, empty field:
        // a, gives "a" and "", while a,,b gives "a", "" and "b".
        if (at < line.size() && ++at == line.size()) fields.emplace_back();
    }
    if (fields.empty() || fields.front().starts_with("//")) return false;
    // A row of nothing but commas counts as blank and Load skips it, though fields stays filled.
    return std::any_of(fields.begin(), fields.end(), [](const auto& f) { return !f.empty(); });
}

bool CSVLoader::loadHeader(std::string_view names, std::string_view types) {
    std::vector<std::string> nameFields;
    std::vector<std::string> typeFields;
    CSVTokenize(names, nameFields);
    CSVTokenize(types, typeFields);
    if (nameFields.size() != typeFields.size()) return false;
    for (std::size_t i = 0; i < nameFields.size(); ++i) {
        if (mapNames.contains(nameFields[i])) return false;
        const std::optional<DataType> type = TypeOfWord(typeFields[i]);
        if (!type) return false;
        // The index is taken before the column is added, so it equals the position the new column
        // gets.
        mapNames[nameFields[i]] = static_cast<std::int32_t>(columns.size());
        columns.emplace_back(nameFields[i], *type);
    }
    return true;
}

// Expects a fresh loader: columns and names are not cleared here, so a header name left from an
// earlier call counts as repeated and gives false.
bool CSVLoader::Load(std::string_view text) {
    // These three bytes are the UTF-8 byte order mark; left in, they would become part of the
    // first column name.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines = engine::Strings::lines(text);
    // The third line is a comment line whatever it holds.
    if (lines.size() >= 3) lines.erase(lines.begin() + 2);
    // With the comment line gone, rows start at index 2. Two lines are enough and give a table
    // without rows.
    if (lines.size() < 2 || !loadHeader(lines[0], lines[1])) return false;
    std::vector<std::string> fields;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        if (!CSVTokenize(lines[i], fields)) continue;
        // Comment, blank and unreadable lines were skipped above, but a wrong field count ends the
        // load. Rows added before it stay in the columns.
        if (fields.size() != columns.size()) return false;
        for (std::size_t c = 0; c < columns.size(); ++c) columns[c].AddField(fields[c]);
    }
    return true;
}

std::int32_t CSVLoader::GetColumnIndex(const std::string& name) const {
    const auto found = mapNames.find(name);
    // The -1 for an unknown name is what GetColumn by index turns into a null pointer.
    return found == mapNames.end() ? -1 : found->second;
}

const CSVLoader::Column* CSVLoader::GetColumn(std::int32_t index) const {
    if (index < 0 || index >= ColumnCount()) return nullptr;
    // Points into columns, so it must not outlive the loader or be kept across a Load.
    return &columns[index];
}

const CSVLoader::Column* CSVLoader::GetColumn(const std::string& name) const {
    return GetColumn(GetColumnIndex(name));
}
