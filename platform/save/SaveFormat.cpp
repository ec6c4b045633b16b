/*
 * Writes save entries as JSON text directly into a string and reads them back through
 * nlohmann::json. On the way out, AppendEntry writes the key and kind, then visits the value with
 * ValueWriter. On the way in, ParseDocument checks the document as a whole, then hands each
 * well-formed entry's value to ValueOf, which goes by the stored kind. A value that does not fit
 * is thrown as Fail and caught per entry, so it costs that entry alone. The kind names from
 * SaveKindName have to match the strings ValueOf compares with, or saved entries are dropped on
 * reload.
 */
#include "platform/save/SaveFormat.h"

#include "platform/core/JsonLimits.h"
#include "platform/core/JsonText.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace plat::savefmt {

namespace {

using Json = nlohmann::ordered_json;

// ---- writing ----

// Decimal digits of a 32-bit integer, as std::to_chars writes them: split by magnitude into
// two-digit pairs from a table, so that no digit waits on the division for the one before.
// Histories are most of a save's bytes, and to_chars' digit-by-pair loop was most of a sync.
constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324"
                              "25262728293031323334353637383940414243444546474849"
                              "50515253545556575859606162636465666768697071727374"
                              "75767778798081828384858687888990919293949596979899";

// v must be below 100, as the table ends there: 42 copies the two characters at offset 84, "42",
// and 7 gives "07".
char* WritePair(char* p, uint32_t v) {
    std::memcpy(p, DigitPairs + 2 * v, 2);
    return p + 2;
}
char* WriteLead(char* p, uint32_t v) { // v < 100, without a leading zero
    if (v < 10) {
        *p = char('0' + v);
        return p + 1;
    }
    return WritePair(p, v);
}
char* WriteFour(char* p, uint32_t v) { // v < 10000, all four digits
    return WritePair(WritePair(p, v / 100), v % 100);
}

// Writes at p and answers the position after the last digit, with no terminator. The caller
// provides the room, at most 11 characters.
char* WriteInt(char* p, int32_t value) {
    uint32_t v = uint32_t(value);
    if (value < 0) {
        *p++ = '-';
        // Negated as unsigned because -2147483648 has no positive int32_t counterpart; 0u - v
        // gives 2147483648 without overflow.
        v = 0u - v;
    }
    if (v < 100)
        return WriteLead(p, v);
    if (v < 10000)
        return WritePair(WriteLead(p, v / 100), v % 100);
    if (v < 1000000)
        return WriteFour(WriteLead(p, v / 10000), v % 10000);
    // Only the leading part drops its zero, the rest is padded: 1234567 has high 123, so "1", "23"
    // and then "4567" are written.
    if (v < 100000000) {
        uint32_t high = v / 10000;
        return WriteFour(WritePair(WriteLead(p, high / 100), high % 100), v % 10000);
    }
    // Nine or ten digits: 2147483648 splits into the lead 21 and low 47483648, written as "21",
    // "4748", "3648".
    uint32_t low = v % 100000000;
    return WriteFour(WriteFour(WriteLead(p, v / 100000000), low / 10000), low % 10000);
}

void AppendInt(std::string& out, int64_t v) {
    // The longest int64_t text is 20 characters, so to_chars cannot run out of room here.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void AppendDouble(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += std::isnan(d) ? "{\"double\":\"nan\"}"
                             : (d > 0 ? "{\"double\":\"inf\"}" : "{\"double\":\"-inf\"}");
        return;
    }
    char buf[40];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 stays "0.1" and nothing is lost over a save and reload.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, r.ptr);
    // Keep the number floating point on reload: "5" would come back as an integer.
    if (std::memchr(buf, '.', size_t(r.ptr - buf)) == nullptr &&
        std::memchr(buf, 'e', size_t(r.ptr - buf)) == nullptr)
        out += ".0";
}

void AppendField(std::string& out, const SaveField& f, bool* repaired) {
    if (auto* b = std::get_if<bool>(&f))
        out += *b ? "true" : "false";
    else if (auto* i = std::get_if<int64_t>(&f))
        AppendInt(out, *i);
    else if (auto* d = std::get_if<double>(&f))
        AppendDouble(out, *d);
    else
        AppendJsonString(out, std::get<std::string>(f), repaired);
}

void AppendDateTime(std::string& out, const DateTime& t) {
    // The text form only covers years 0..9999; other instants keep their exact count.
    int y = t.Year();
    if (y >= 0 && y <= 9999) {
        out.push_back('"');
        out += t.ToIsoString();
        out.push_back('"');
    } else {
        // A bare number instead of a quoted text is what tells ValueOf to read this as a
        // microsecond count.
        AppendInt(out, t.MicrosSinceEpoch());
    }
}

// std::visit picks the overload by the type the value holds. Everything is appended to the
// caller's string, so a whole document can grow in one buffer.
struct ValueWriter {
    std::string& out;
    bool* repaired;

    void operator()(bool b) const { out += b ? "true" : "false"; }
    void operator()(int32_t i) const { AppendInt(out, i); }
    void operator()(const std::string& s) const { AppendJsonString(out, s, repaired); }
    void operator()(const DateTime& t) const { AppendDateTime(out, t); }
    void operator()(const std::vector<int32_t>& list) const {
        // The bulk of a save: digits go straight into the output, sized for the worst case
        // ("-2147483648," is 12 characters) and trimmed after.
        size_t start = out.size();
        out.resize(start + 2 + list.size() * 12);
        // p points into out's own buffer, so nothing may append to out until the final resize. For
        // {7, -5} the text grows by 26 characters, "[7,-5]" fills 6 of them and the rest is cut
        // off.
        char* p = out.data() + start;
        *p++ = '[';
        for (size_t k = 0; k < list.size(); ++k) {
            if (k)
                *p++ = ',';
            p = WriteInt(p, list[k]);
        }
        *p++ = ']';
        out.resize(size_t(p - out.data()));
    }
    void operator()(const std::vector<std::string>& list) const {
        out.push_back('[');
        for (size_t k = 0; k < list.size(); ++k) {
            if (k)
                out.push_back(',');
            AppendJsonString(out, list[k], repaired);
        }
        out.push_back(']');
    }
    void operator()(const std::vector<SaveRecord>& list) const {
        out.push_back('[');
        for (size_t k = 0; k < list.size(); ++k) {
            if (k)
                out.push_back(',');
            out.push_back('{');
            const auto& fields = list[k].fields;
            for (size_t f = 0; f < fields.size(); ++f) {
                if (f)
                    out.push_back(',');
                AppendJsonString(out, fields[f].first, repaired);
                out.push_back(':');
                AppendField(out, fields[f].second, repaired);
            }
            out.push_back('}');
        }
        out.push_back(']');
    }
    void operator()(const DynValue& v) const {
        if (std::holds_alternative<std::monostate>(v))
            out += "null";
        else if (auto* b = std::get_if<bool>(&v))
            out += *b ? "true" : "false";
        else if (auto* d = std::get_if<double>(&v))
            AppendDouble(out, *d);
        else
            AppendJsonString(out, std::get<std::string>(v), repaired);
    }
};

// For an intList this equals the worst case ValueWriter resizes to, so a buffer reserved with it
// need not be reallocated there. The 32 for other kinds is only a starting guess; longer values
// make the string grow.
size_t SizeHint(const SaveValue& v) {
    if (auto* list = std::get_if<std::vector<int32_t>>(&v))
        return 2 + list->size() * 12;
    return 32;
}

// ---- reading ----

struct Fail {
    std::string what;
};

// Accepts an object whose single member "double" is one of the three texts AppendDouble writes for
// non-finite numbers; anything else answers empty and is left for the caller to refuse.
std::optional<double> SpecialDouble(const Json& j) {
    if (!j.is_object() || j.size() != 1 || !j.contains("double") || !j["double"].is_string())
        return std::nullopt;
    const std::string& s = j["double"].get_ref<const std::string&>();
    if (s == "inf")
        return std::numeric_limits<double>::infinity();
    if (s == "-inf")
        return -std::numeric_limits<double>::infinity();
    if (s == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

std::optional<int64_t> Int64Of(const Json& j) {
    // The unsigned test has to come first: is_number_integer is true for unsigned values as well,
    // and reading 9223372036854775808 as int64_t would turn it negative.
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<int64_t>::max()))
            return std::nullopt;
        return int64_t(u);
    }
    if (j.is_number_integer())
        return j.get<int64_t>();
    return std::nullopt;
}

// Refuses rather than clamps: 2147483648 is out of range, and 3.0 is no integer to Int64Of even
// though its value is whole.
std::optional<int32_t> Int32Of(const Json& j) {
    auto v = Int64Of(j);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(*v);
}

SaveField FieldOf(const Json& j, const std::string& name) {
    if (j.is_boolean())
        return j.get<bool>();
    // The number's spelling decides the field's type: 5 comes back as int64_t and 5.0 as double,
    // which is why AppendDouble adds ".0".
    if (j.is_number_integer()) {
        if (auto v = Int64Of(j))
            return *v;
        throw Fail{"field \"" + name + "\" is an integer out of range"};
    }
    if (j.is_number_float())
        return j.get<double>();
    if (j.is_string())
        return j.get<std::string>();
    if (auto d = SpecialDouble(j))
        return *d;
    throw Fail{"field \"" + name + "\" is not a bool, number or text"};
}

// Each kind accepts just the JSON types listed for it. A mismatch throws Fail instead of
// substituting a default, so a damaged value is not mistaken for a saved one.
SaveValue ValueOf(const std::string& kind, const Json& v) {
    if (kind == "bool") {
        if (!v.is_boolean())
            throw Fail{"value is not a bool"};
        return v.get<bool>();
    }
    if (kind == "int") {
        if (auto i = Int32Of(v))
            return *i;
        throw Fail{"value is not a 32-bit integer"};
    }
    if (kind == "string") {
        if (!v.is_string())
            throw Fail{"value is not a text"};
        return v.get<std::string>();
    }
    if (kind == "dateTime") {
        if (v.is_string()) {
            if (auto t = DateTime::Parse(v.get_ref<const std::string&>()))
                return *t;
        } else if (auto us = Int64Of(v)) {
            return DateTime::FromMicrosSinceEpoch(*us);
        }
        // Reached both by a text that DateTime::Parse refuses and by a value that is neither a
        // text nor a 64-bit integer.
        throw Fail{"value is not a date-time"};
    }
    auto requireList = [&] {
        if (!v.is_array())
            throw Fail{"value is not a list"};
    };
    if (kind == "intList") {
        requireList();
        std::vector<int32_t> list;
        list.reserve(v.size());
        for (const Json& e : v) {
            // The list's size so far is the zero-based index of the item being read: in [1,2,"x"]
            // the error names item 2.
            auto i = Int32Of(e);
            if (!i)
                throw Fail{"item " + std::to_string(list.size()) + " is not a 32-bit integer"};
            list.push_back(*i);
        }
        return list;
    }
    if (kind == "stringList") {
        requireList();
        std::vector<std::string> list;
        list.reserve(v.size());
        for (const Json& e : v) {
            if (!e.is_string())
                throw Fail{"item " + std::to_string(list.size()) + " is not a text"};
            list.push_back(e.get<std::string>());
        }
        return list;
    }
    if (kind == "recordList") {
        requireList();
        std::vector<SaveRecord> list;
        list.reserve(v.size());
        for (const Json& e : v) {
            if (!e.is_object())
                throw Fail{"item " + std::to_string(list.size()) + " is not a record"};
            // ordered_json iterates members in document order, so the fields return in the order
            // they were written; a plain nlohmann::json would sort them by name.
            SaveRecord r;
            for (auto it = e.begin(); it != e.end(); ++it)
                r.fields.emplace_back(it.key(), FieldOf(it.value(), it.key()));
            list.push_back(std::move(r));
        }
        return list;
    }
    if (kind == "dynamic") {
        if (v.is_null())
            return DynValue{};
        if (v.is_boolean())
            return DynValue{v.get<bool>()};
        // Dynamic numbers are held as double, so an integer is taken too: 3 becomes 3.0.
        if (v.is_number())
            return DynValue{v.get<double>()};
        if (v.is_string())
            return DynValue{v.get<std::string>()};
        if (auto d = SpecialDouble(v))
            return DynValue{*d};
        throw Fail{"value is not null, a bool, a number or a text"};
    }
    throw Fail{"unknown kind \"" + kind + "\""};
}

} // namespace

// Adds no separator; the caller puts EntrySeparator between entries. SaveStore::AdoptText builds
// the same text up to "value": to recognise entries in a loaded file, so a change of layout here
// must be made there as well, or its lines no longer match.
void AppendEntry(std::string& out, std::string_view key, const SaveValue& value, bool* repaired) {
    AppendJsonString(out, key, repaired);
    out += ":{\"kind\":\"";
    out += SaveKindName(value);
    out += "\",\"value\":";
    std::visit(ValueWriter{out, repaired}, value);
    out.push_back('}');
}

// The fixed punctuation takes 23 of the 40 bytes, which leaves 17 for the kind name. Escapes in
// the key are not counted, so this is an estimate and not a limit.
size_t EntrySizeHint(std::string_view key, const SaveValue& value) {
    return key.size() + 40 + SizeHint(value);
}

std::string SerializeEntry(std::string_view key, const SaveValue& value, bool* repaired) {
    std::string out;
    out.reserve(EntrySizeHint(key, value));
    AppendEntry(out, key, value, repaired);
    return out;
}

std::string SerializeDocument(const SaveEntries& entries) {
    std::string out(DocumentHead);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The separator goes only between entries, since JSON allows no comma after the last. With
        // no entries, the head and tail alone still form a valid document.
        if (i)
            out += EntrySeparator;
        AppendEntry(out, entries[i].first, entries[i].second);
    }
    out += DocumentTail;
    return out;
}

std::optional<SaveEntries> ParseDocument(std::string_view text, std::string* error,
                                         std::vector<std::string>* dropped) {
    auto fail = [&](std::string what) -> std::optional<SaveEntries> {
        if (error)
            *error = std::move(what);
        return std::nullopt;
    };
    auto drop = [&](std::string what) {
        if (dropped)
            dropped->push_back(std::move(what));
    };
    // Done on the raw text, before a tree is built, so a document nested too deep is refused
    // without being parsed.
    if (std::string why = JsonLimits::CheckDepth(text); !why.empty())
        return fail(why);
    Json doc;
    try {
        doc = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 1, ..." -> "parse error at ..."
        if (size_t close = what.find("] "); close != std::string::npos)
            what = what.substr(close + 2);
        return fail("not valid JSON: " + what);
    }
    if (!doc.is_object())
        return fail("the document is not a JSON object");
    auto format = doc.find("format");
    if (format == doc.end() || *format != "ghostline-save")
        return fail("the document is not a ghostline save (\"format\" missing or wrong)");
    auto version = doc.find("version");
    // The integer test is not redundant: nlohmann compares numbers by value, so 1.0 would equal 1.
    if (version == doc.end() || !version->is_number_integer() || *version != 1)
        return fail("unsupported save version");
    auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_object())
        return fail("\"entries\" missing or not an object");

    SaveEntries out;
    out.reserve(entries->size());
    for (auto it = entries->begin(); it != entries->end(); ++it) {
        const Json& e = it.value();
        auto kind = e.is_object() ? e.find("kind") : e.end();
        auto value = e.is_object() ? e.find("value") : e.end();
        // The order of these tests matters: kind and value are end iterators when e is no object
        // or lacks the member, and must not be dereferenced until that is ruled out.
        if (!e.is_object() || kind == e.end() || !kind->is_string() || value == e.end()) {
            drop("entry \"" + it.key() + "\": not a {\"kind\", \"value\"} object");
            continue;
        }
        try {
            // ValueOf runs before emplace_back is entered, so a throw leaves out without a partial
            // entry and the loop moves on to the next key.
            out.emplace_back(it.key(), ValueOf(kind->get_ref<const std::string&>(), *value));
        } catch (const Fail& f) {
            drop("entry \"" + it.key() + "\" (" + kind->get<std::string>() + "): " + f.what);
        }
    }
    // The result can be an empty list when every entry was dropped. That still counts as success,
    // so a caller that needs to know about losses has to look at dropped.
    return out;
}

} // namespace plat::savefmt
