// The only file of the tool's own that includes nlohmann-json.
#include "app/json_writer.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/cli.h"

namespace tool {

using Value = nlohmann::ordered_json;

struct Json::State {
    // The containers still open, each with the key it takes in the one around it.
    std::vector<std::pair<std::string, Value>> open;
    std::string key;  // for the next value in an object
    Value document;
    bool complete = false;

    void add(Value v) {
        if (open.empty()) {
            document = std::move(v);
            complete = true;
        } else if (open.back().second.is_object()) {
            open.back().second[key] = std::move(v);
        } else {
            open.back().second.push_back(std::move(v));
        }
    }
    void begin(Value container) {
        open.emplace_back(std::move(key), std::move(container));
        key.clear();
    }
    void end() {
        std::pair<std::string, Value> closed = std::move(open.back());
        open.pop_back();
        key = std::move(closed.first);
        add(std::move(closed.second));
    }
    std::string dump() const {
        if (!complete || !open.empty()) throw std::logic_error("JSON document left open");
        return document.dump(-1, ' ', false, Value::error_handler_t::replace);
    }
};

namespace {

// A whole value prints without a fraction (60, not 60.0), as in the text and
// CSV output; others as the shortest text that reads back as the same double.
bool isWhole(double v) {
    return v == std::trunc(v) && std::fabs(v) < 9007199254740992.0;  // 2^53: every integer exact
}

Value numberValue(double v) {
    if (!std::isfinite(v)) return nullptr;
    if (isWhole(v)) return static_cast<std::int64_t>(v);
    return v;
}

}  // namespace

std::atomic<bool> Json::documentTaken_{false};

Json::Json() : state_(std::make_unique<State>()) {}
Json::~Json() = default;
Json::Json(const Json& other) : state_(std::make_unique<State>(*other.state_)) {}
Json& Json::operator=(const Json& other) {
    *state_ = *other.state_;
    return *this;
}

Json& Json::beginObject() {
    state_->begin(Value::object());
    return *this;
}
Json& Json::endObject() {
    state_->end();
    return *this;
}
Json& Json::beginArray(const char* k) {
    if (k) key(k);
    state_->begin(Value::array());
    return *this;
}
Json& Json::endArray() {
    state_->end();
    return *this;
}
Json& Json::key(const char* k) {
    state_->key = k;
    return *this;
}
Json& Json::value(const std::string& s) {
    state_->add(s);
    return *this;
}
Json& Json::value(std::int64_t n) {
    state_->add(n);
    return *this;
}
// A float's shortest text, read back as a double, is the double whose
// shortest text that is; a whole value (most lengths) is that already.
Json& Json::number(double d) {
    state_->add(numberValue(
        !std::isfinite(d) || isWhole(d) ? d : std::strtod(formatFloat(d).c_str(), nullptr)));
    return *this;
}
Json& Json::exact(double d) {
    state_->add(numberValue(d));
    return *this;
}
Json& Json::boolean(bool b) {
    state_->add(b);
    return *this;
}

std::string Json::text() const {
    std::string text = state_->dump();
    documentTaken_ = true;
    return text;
}

std::string Json::part() const { return state_->dump(); }

}  // namespace tool
