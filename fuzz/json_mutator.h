#pragma once
// A structure-aware mutator for the JSON fuzz targets: parses the input, changes the tree the way
// a broken or hostile content file would (a value of another type, a member duplicated or
// deleted, deeper nesting, numbers that do not fit, names that leave the content folder) and
// writes it back. Input that does not parse, and one mutation in four, gets libFuzzer's own byte
// mutations instead. Included once by each target.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace fuzzjson {

using json = nlohmann::json;

/// Placeholder strings that become number tokens a dump never writes: past the float range, a
/// negative zero, an underflow, more digits than any integer type, an overflow the reader refuses.
inline const char* const kRawTokens[] = {"3.5e38", "-3.5e38", "-0", "1e-400", "123456789012345678901234567890",
                                         "1e999"};
inline const std::string kRawMark = "\x01raw";

inline json interestingNumber(std::mt19937& rng) {
    static const json numbers[] = {0,
                                   -1,
                                   1,
                                   31,
                                   32,
                                   2147483647,
                                   2147483648,
                                   -2147483648LL,
                                   -2147483649LL,
                                   4294967295u,
                                   4294967301LL,
                                   9223372036854775807LL,
                                   18446744073709551615ull,
                                   1e20,
                                   -1e20,
                                   1e308,
                                   -1e308,
                                   3.5e38,
                                   0.5,
                                   -0.5,
                                   1e-320,
                                   3.0,
                                   1e10};
    return numbers[rng() % std::size(numbers)];
}

inline json interestingString(std::mt19937& rng) {
    static const char* const strings[] = {"",          "/abs/path", "../..",    "../../etc/passwd",
                                          "a/../../b", ".",         "a//b",     "C:\\x",
                                          "~",         "*",         "Untagged", "Player",
                                          "bool",      "trigger",   "int",      "float",
                                          "set",       "==",        ">",        "down",
                                          "move",      "up",        "axis",     "press",
                                          "Idle"};
    if (rng() % 8 == 0) return std::string(static_cast<size_t>(rng() % 4000), 'x');
    return strings[rng() % std::size(strings)];
}

inline json randomValue(std::mt19937& rng) {
    switch (rng() % 8) {
        case 0: return nullptr;
        case 1: return rng() % 2 == 0;
        case 2: return interestingNumber(rng);
        case 3: return interestingString(rng);
        case 4: return json::array({interestingNumber(rng), interestingNumber(rng), interestingNumber(rng)});
        case 5: return json::object();
        case 6: return json::array();
        default: return kRawMark + std::to_string(rng() % std::size(kRawTokens));
    }
}

/// Every value of the tree, parents before children (iterative: the tree may be deep); returns
/// the deepest nesting.
inline int collect(json& root, std::vector<json*>& out) {
    std::vector<std::pair<json*, int>> todo{{&root, 0}};
    int deepest = 0;
    while (!todo.empty()) {
        auto [v, depth] = todo.back();
        todo.pop_back();
        out.push_back(v);
        deepest = std::max(deepest, depth);
        if (v->is_structured())
            for (auto& c : *v) todo.push_back({&c, depth + 1});
    }
    return deepest;
}

/// Past this the tree is left to byte mutations: dumping and copying it recurse.
inline constexpr int kMutatorMaxDepth = 200;

inline void mutateOnce(json& root, std::mt19937& rng) {
    std::vector<json*> nodes;
    collect(root, nodes);
    json& v = *nodes[rng() % nodes.size()];
    switch (rng() % 10) {
        case 0:  // another type
            v = randomValue(rng);
            break;
        case 1:  // an interesting number for a number, a string for a string
            if (v.is_number())
                v = rng() % 3 == 0 ? json(kRawMark + std::to_string(rng() % std::size(kRawTokens)))
                                   : interestingNumber(rng);
            else if (v.is_string())
                v = interestingString(rng);
            else
                v = interestingNumber(rng);
            break;
        case 2:  // duplicate a member or an element
            if (v.is_object() && !v.empty()) {
                auto it = v.begin();
                std::advance(it, static_cast<long>(rng() % v.size()));
                const json copy = *it;
                v[it.key() + (rng() % 2 ? "" : "_")] = copy;
                if (rng() % 2) v["x" + std::to_string(rng() % 100)] = copy;
            } else if (v.is_array() && !v.empty()) {
                const json copy = v[rng() % v.size()];
                v.insert(v.begin() + static_cast<long>(rng() % (v.size() + 1)), copy);
            }
            break;
        case 3:  // delete a member or an element
            if (v.is_object() && !v.empty()) {
                auto it = v.begin();
                std::advance(it, static_cast<long>(rng() % v.size()));
                v.erase(it);
            } else if (v.is_array() && !v.empty()) {
                v.erase(v.begin() + static_cast<long>(rng() % v.size()));
            }
            break;
        case 4: {  // nest deeper, around the readers' limit now and then
            const int levels = rng() % 4 == 0 ? 55 + static_cast<int>(rng() % 20) : 1 + static_cast<int>(rng() % 3);
            json w = std::move(v);
            for (int i = 0; i < levels; ++i) w = rng() % 2 ? json::array({std::move(w)}) : json{{"k", std::move(w)}};
            v = std::move(w);
            break;
        }
        case 5:  // copy another part of the document here
            v = *nodes[rng() % nodes.size()];
            break;
        case 6:  // a member the readers know from elsewhere in the document, with a new value
            if (v.is_object()) {
                std::vector<std::string> keys;
                for (json* n : nodes)
                    if (n->is_object())
                        for (auto it = n->begin(); it != n->end(); ++it) keys.push_back(it.key());
                if (!keys.empty()) v[keys[rng() % keys.size()]] = randomValue(rng);
            }
            break;
        case 7:  // a number as a string or the other way round
            if (v.is_number())
                v = v.dump();
            else if (v.is_string())
                v = json::parse(v.get<std::string>(), nullptr, false, false).is_discarded()
                        ? json(0)
                        : json::parse(v.get<std::string>(), nullptr, false, false);
            else
                v = interestingString(rng);
            break;
        case 8:  // an array gets a wrong length
            if (v.is_array()) {
                if (rng() % 2 && !v.empty())
                    v.erase(v.end() - 1);
                else
                    v.push_back(randomValue(rng));
            } else {
                v = json::array({v});
            }
            break;
        default:  // grow an array a lot
            if (v.is_array() && !v.empty() && v.size() < 2000) {
                const json copy = v[0];
                const size_t n = 1 + rng() % 200;
                for (size_t i = 0; i < n; ++i) v.push_back(copy);
            } else {
                v = randomValue(rng);
            }
            break;
    }
}

inline std::string dumpWithRawTokens(const json& j) {
    std::string s = j.dump(-1, ' ', false, json::error_handler_t::replace);
    // "\u0001raw3" (quoted) -> the raw token
    const std::string quotedMark = "\"\\u0001raw";
    for (size_t at = s.find(quotedMark); at != std::string::npos; at = s.find(quotedMark, at)) {
        const size_t end = s.find('"', at + quotedMark.size());
        if (end == std::string::npos) break;
        const int idx = std::atoi(s.substr(at + quotedMark.size(), end - at - quotedMark.size()).c_str());
        const std::string token = kRawTokens[static_cast<size_t>(idx) % std::size(kRawTokens)];
        s.replace(at, end + 1 - at, token);
        at += token.size();
    }
    return s;
}

inline size_t mutate(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::mt19937 rng(seed);
    if (rng() % 4 == 0) return LLVMFuzzerMutate(data, size, maxSize);
    json j = json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<json*> all;
    if (collect(j, all) > kMutatorMaxDepth) return LLVMFuzzerMutate(data, size, maxSize);
    const int rounds = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < rounds; ++i) mutateOnce(j, rng);
    const std::string out = dumpWithRawTokens(j);
    if (out.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

}  // namespace fuzzjson

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    return fuzzjson::mutate(data, size, maxSize, seed);
}
