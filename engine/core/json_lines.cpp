/*
 * Parses JSON text into a value tree and, beside it, a tree of line numbers, so a later message
 * can name the line a value came from. The parser reads through CountingIterator, which counts
 * characters; LineSax receives the parser's events, builds both trees together and turns the count
 * into a line through LineTable. JsonDoc then answers lookups by JSON pointer from the line tree.
 * The counter, the table and the document must outlive the parse, since LineSax holds references
 * to them. The helpers at the end shorten values for messages and convert numbers with range
 * checks.
 */
#include "engine/json_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace eng {

namespace {

using json = nlohmann::json;

/// Line of the character at `index`; a newline belongs to the line it ends.
class LineTable {
public:
    explicit LineTable(std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') newlines_.push_back(i);
    }
    int lineAt(std::size_t index) const {
        const auto it = std::lower_bound(newlines_.begin(), newlines_.end(), index);
        return static_cast<int>(it - newlines_.begin()) + 1;
    }

private:
    std::vector<std::size_t> newlines_;
};

/// Walks the text for the parser and remembers how far it has read. The parser reports a value
/// right after scanning its token, so the last character read sits on the value's line: it is the
/// token's last character, or for a number the one character of look-ahead right after it
/// (a newline there still counts as the number's line, see LineTable).
class CountingIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // Copies share one counter through the pointer, so the count survives copying as long as just
    // one copy is advanced.
    CountingIterator(const char* p, std::size_t* consumed) : p_(p), consumed_(consumed) {}
    reference operator*() const { return *p_; }
    CountingIterator& operator++() {
        ++p_;
        ++*consumed_;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CountingIterator& o) const { return p_ == o.p_; }
    bool operator!=(const CountingIterator& o) const { return p_ != o.p_; }

private:
    const char* p_;
    std::size_t* consumed_;
};

// Event receiver for nlohmann's sax_parse; a handler that returns false stops the parse. The
// containers still open form a stack in frames_, and a new value goes into the innermost one or
// becomes the root.
class LineSax {
public:
    LineSax(JsonDoc& doc, const LineTable& lines, const std::size_t& consumed)
        : doc_(doc), table_(lines), consumed_(consumed) {}

    bool null() { return add(json(nullptr)); }
    bool boolean(bool v) { return add(json(v)); }
    bool number_integer(json::number_integer_t v) { return add(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return add(json(v)); }
    bool number_float(json::number_float_t v, const json::string_t&) { return add(json(v)); }
    bool string(json::string_t& v) { return add(json(std::move(v))); }
    bool binary(json::binary_t& v) { return add(json::binary(std::move(v))); }

    bool start_object(std::size_t) { return open(json::object(), false); }
    bool start_array(std::size_t) { return open(json::array(), true); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(json::string_t& k) {
        // A key arrives before its value, so it waits in the frame until place uses it.
        frames_.back().key = k;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        errorPosition = position;
        errorMessage = ex.what();
        return false;
    }

    std::size_t errorPosition = 0;
    std::string errorMessage;
    bool tooDeep = false;

private:
    struct Frame {
        json* value;
        bool isArray;
        std::uint32_t node;  // the container's line node
        std::string key;
    };

    // consumed_ is a count, so the last character read is at consumed_ - 1; the zero case keeps
    // the subtraction from wrapping.
    int currentLine() const { return table_.lineAt(consumed_ == 0 ? 0 : consumed_ - 1); }

    /// Places `v` in the current container, records its line in a new node (`lastNode_`),
    /// returns where the value now lives.
    json* place(json&& v, bool isArray) {
        // Nodes refer to each other by index because push_back may reallocate this vector. The
        // reference to the parent node below is taken after the push for the same reason.
        const auto node = static_cast<std::uint32_t>(doc_.lineNodes.size());
        doc_.lineNodes.push_back({currentLine(), isArray, {}, {}});
        lastNode_ = node;
        if (frames_.empty()) {
            doc_.root = std::move(v);
            return &doc_.root;
        }
        Frame& f = frames_.back();
        JsonDoc::LineNode& parent = doc_.lineNodes[f.node];
        if (f.isArray) {
            parent.items.push_back(node);
            f.value->push_back(std::move(v));
            return &f.value->back();
        }
        parent.members[f.key] = node;  // a repeated key: the last one counts, as in the value
        json& member = (*f.value)[f.key];
        member = std::move(v);
        return &member;
    }

    bool add(json&& v) {
        place(std::move(v), false);
        return true;
    }

    bool open(json&& container, bool isArray) {
        // The open frames are the depth so far: with kMaxJsonDepth of them open, one more bracket
        // is refused.
        if (frames_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
            tooDeep = true;
            errorPosition = consumed_;
            return false;
        }
        json* slot = place(std::move(container), isArray);
        // Elements of the container cannot move while we are inside it: only it grows.
        frames_.push_back(Frame{slot, isArray, lastNode_, {}});
        return true;
    }

    bool close() {
        frames_.pop_back();
        return true;
    }

    JsonDoc& doc_;
    const LineTable& table_;
    const std::size_t& consumed_;
    std::vector<Frame> frames_;
    std::uint32_t lastNode_ = 0;
};

/// nlohmann's messages start with "[json.exception.parse_error.101] parse error at line 2,
/// column 3: "; we give our own line, so keep only the part after that.
std::string trimParserMessage(const std::string& what) {
    const std::size_t col = what.find("column ");
    if (col != std::string::npos) {
        const std::size_t colon = what.find(": ", col);
        if (colon != std::string::npos) return what.substr(colon + 2);
    }
    const std::size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

}  // namespace

// Follows the pointer from node 0, the root, one token per step, and returns 0 when it is
// malformed or names nothing. An empty pointer skips the loop and gives the root's line. A path
// that goes below a scalar also gives 0, since a scalar's node has no members.
int JsonDoc::lineOf(const std::string& pointer) const {
    if (lineNodes.empty() || (!pointer.empty() && pointer[0] != '/')) return 0;
    std::uint32_t at = 0;
    std::string token;
    for (std::size_t pos = 0; pos < pointer.size();) {
        const std::size_t next = std::min(pointer.find('/', pos + 1), pointer.size());
        token.clear();
        for (std::size_t i = pos + 1; i < next; ++i) {
            // "/a~1b/2" is split at its plain slashes first and then decoded to "a/b" and "2". A
            // tilde not followed by 0 or 1 is kept as it is.
            if (pointer[i] == '~' && i + 1 < next && (pointer[i + 1] == '0' || pointer[i + 1] == '1')) {
                token += pointer[++i] == '0' ? '~' : '/';
            } else {
                token += pointer[i];
            }
        }
        const LineNode& n = lineNodes[at];
        if (n.isArray) {
            std::size_t index = 0;
            // The whole token must be a number: "1x" stops early and "-1" does not parse as
            // unsigned, so both give 0.
            const auto [end, err] = std::from_chars(token.data(), token.data() + token.size(), index);
            if (token.empty() || err != std::errc() || end != token.data() + token.size() || index >= n.items.size())
                return 0;
            at = n.items[index];
        } else {
            const auto it = n.members.find(token);
            if (it == n.members.end()) return 0;
            at = it->second;
        }
        pos = next;
    }
    return lineNodes[at].line;
}

// Walks the line tree with an explicit stack. Taking from the back brings later array items out
// before earlier ones, so the result is not in document order, but a parent still precedes its
// children: {"a":[1]} yields "", "/a" and "/a/0".
std::vector<std::pair<std::string, int>> JsonDoc::allLines() const {
    std::vector<std::pair<std::string, int>> out;
    if (lineNodes.empty()) return out;
    std::vector<std::pair<std::uint32_t, std::string>> todo{{0, std::string()}};
    while (!todo.empty()) {
        auto [node, pointer] = std::move(todo.back());
        todo.pop_back();
        const LineNode& n = lineNodes[node];
        out.emplace_back(pointer, n.line);
        for (std::size_t i = 0; i < n.items.size(); ++i)
            todo.emplace_back(n.items[i], pointer + "/" + std::to_string(i));
        for (const auto& [key, child] : n.members) todo.emplace_back(child, pointer + "/" + jsonPointerToken(key));
    }
    return out;
}

std::string JsonDoc::where(const std::string& pointer) const {
    const int line = lineOf(pointer);
    if (source.empty()) return line > 0 ? "line " + std::to_string(line) : std::string("<text>");
    return line > 0 ? source + ":" + std::to_string(line) : source;
}

// Escapes in one pass, so the tilde written for a slash is not escaped again: "a/b~c" becomes
// "a~1b~0c".
std::string jsonPointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (const char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::optional<JsonDoc> parseJsonWithLines(std::string_view text, std::string& error) {
    JsonDoc doc;
    const LineTable table(text);
    std::size_t consumed = 0;
    LineSax sax(doc, table, consumed);
    const CountingIterator first(text.data(), &consumed);
    const CountingIterator last(text.data() + text.size(), &consumed);
    // The last two arguments make text after the value an error and refuse comments.
    const bool ok = json::sax_parse(first, last, &sax, nlohmann::detail::input_format_t::json, true, false);
    if (!ok && sax.tooDeep) {
        const int line = table.lineAt(sax.errorPosition == 0 ? 0 : sax.errorPosition - 1);
        error = "line " + std::to_string(line) + ": too deeply nested (more than " + std::to_string(kMaxJsonDepth) +
                " levels of arrays and objects)";
        return std::nullopt;
    }
    if (!ok) {
        // The parser counts the offending character in its position.
        const std::size_t at = sax.errorPosition == 0 ? 0 : std::min(sax.errorPosition - 1, text.size());
        const int line = text.empty() ? 1 : table.lineAt(std::min(at, text.size() - 1));
        error = "line " + std::to_string(line) + ": " +
                (sax.errorMessage.empty() ? std::string("syntax error") : trimParserMessage(sax.errorMessage));
        return std::nullopt;
    }
    error.clear();
    return doc;
}

std::optional<JsonDoc> loadJsonFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot open for reading";
        return std::nullopt;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) {
        error = path.string() + ": read failed";
        return std::nullopt;
    }
    std::string parseError;
    std::optional<JsonDoc> doc = parseJsonWithLines(buf.str(), parseError);
    if (!doc) {
        // "line L: msg" -> "path:L: msg", the form editors jump to.
        constexpr std::string_view kLine = "line ";
        error = path.string() + ":" +
                (parseError.rfind(kLine, 0) == 0 ? parseError.substr(kLine.size()) : " " + parseError);
        return std::nullopt;
    }
    doc->source = path.string();
    error.clear();
    return doc;
}

// maxChars counts bytes of the dumped text, and the dots come on top. With maxChars 5, "abcdefgh"
// is cut to abcde, dumped as 7 bytes with its quotes, cut again to a quote and abcd, then gets the
// dots. The replace handler keeps invalid UTF-8, or a character split by the first cut, from
// throwing.
std::string quoteShort(const json& value, std::size_t maxChars) {
    // Long texts are cut before dumping, so a huge value costs no more than its cut.
    std::string text;
    if (value.is_string() && value.get_ref<const std::string&>().size() > maxChars)
        text = json(value.get_ref<const std::string&>().substr(0, maxChars))
                   .dump(-1, ' ', false, json::error_handler_t::replace);
    else
        text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() <= maxChars) return text;
    // Cut on a character boundary of the UTF-8 text.
    std::size_t cut = maxChars;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

std::optional<long long> jsonInteger(const json& value, long long lo, long long hi) {
    // Tested first because is_number_integer is also true for unsigned values. A negative hi must
    // fail before the cast, which would turn -1 into the largest unsigned value.
    if (value.is_number_unsigned()) {
        const auto u = value.get<json::number_unsigned_t>();
        if (hi < 0 || u > static_cast<unsigned long long>(hi)) return std::nullopt;
        const auto v = static_cast<long long>(u);
        return v < lo ? std::nullopt : std::optional<long long>(v);
    }
    if (value.is_number_integer()) {
        const auto v = static_cast<long long>(value.get<json::number_integer_t>());
        return v < lo || v > hi ? std::nullopt : std::optional<long long>(v);
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Compared as doubles before any conversion: NaN and out-of-range values fail here.
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != std::trunc(d)) return std::nullopt;
        // The bounds rounded to doubles may sit just outside the range (2^63 for LLONG_MAX).
        if (d >= 9.2233720368547758e18 || d < -9.2233720368547758e18) return std::nullopt;
        const auto v = static_cast<long long>(d);
        // Repeats the range test in integers: a hi of 9007199254740995 rounds to 9007199254740996
        // as a double, so that value passes the test above and is refused here.
        return v < lo || v > hi ? std::nullopt : std::optional<long long>(v);
    }
    return std::nullopt;
}

std::optional<int> jsonInt(const json& value) {
    const auto v = jsonInteger(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

std::optional<float> jsonFloat(const json& value) {
    if (!value.is_number()) return std::nullopt;
    const double d = value.get<double>();
    // Checked before the cast, because converting a double beyond float's range is undefined: 1e39
    // gives nullopt. Lost precision is accepted, so 0.1 becomes the nearest float.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

}  // namespace eng
