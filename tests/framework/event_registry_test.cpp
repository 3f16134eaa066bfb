/*
 * Tests EventRegistry: listen records a handler for an event, target and webview and returns an
 * id, and receivers selects the listeners an emit target reaches. unlisten removes one listener by
 * event and id, and forget_webview drops all of a page's listeners. The file also checks
 * event-name rules and EventTarget::from_json's refusal texts. delivery_scripts must group
 * listeners by page and build one script each that writes the payload only once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "framework/plugins/event_registry.h"
#include "framework/plugins/event_script.h"
#include "support/cpu_time.h"

using namespace ostrel::framework;
using Kind = EventTarget::Kind;
using nlohmann::json;

namespace {

std::vector<std::uint64_t> handlers_of(const EventRegistry& registry, const std::string& event,
                                       const EventTarget& to) {
    std::vector<std::uint64_t> out;
    // Handlers come out in the order receivers gives them, which the cases expect to be
    // registration order.
    for (const EventListener& listener : registry.receivers(event, to))
        out.push_back(listener.handler);
    return out;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Searching again from at + 1 also counts overlapping matches.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace

TEST(EventRegistryTest, EmittedEventsReachTheListenersTheirTargetSelects) {
    EventRegistry registry;
    registry.listen("saved", {Kind::Any, ""}, 1, "main");
    registry.listen("saved", {Kind::Window, "main"}, 2, "main");
    registry.listen("saved", {Kind::AnyLabel, "other"}, 3, "main");
    registry.listen("saved", {Kind::App, ""}, 4, "main");
    registry.listen("closed", {Kind::Any, ""}, 5, "main");

    // A listener for target Any hears every emit; for example, Webview "main" reaches handlers 1
    // and 2, and Window "nobody" reaches only 1.
    const std::pair<EventTarget, std::vector<std::uint64_t>> cases[] = {
        {{Kind::Any, ""}, {1, 2, 3, 4}},     {{Kind::Webview, "main"}, {1, 2}},
        {{Kind::AnyLabel, "other"}, {1, 3}}, {{Kind::App, ""}, {1, 4}},
        {{Kind::Window, "nobody"}, {1}},
    };
    for (const auto& [to, handlers] : cases)
        EXPECT_EQ(handlers_of(registry, "saved", to), handlers) << to.label;
    EXPECT_EQ(handlers_of(registry, "unknown", {}), std::vector<std::uint64_t>{});
}

TEST(EventRegistryTest, UnlistenAndANewPageRemoveListeners) {
    EventRegistry registry;
    const std::uint32_t first = registry.listen("a", {}, 1, "main");
    const std::uint32_t second = registry.listen("a", {}, 2, "main");
    EXPECT_NE(first, second);
    // An id is found only under its own event, so the id of a listener for "a" given with "b"
    // removes nothing.
    EXPECT_FALSE(registry.unlisten("b", first));  // the id of another event's listener
    EXPECT_TRUE(registry.unlisten("a", first));
    EXPECT_FALSE(registry.unlisten("a", first));
    EXPECT_EQ(handlers_of(registry, "a", {}), std::vector<std::uint64_t>{2});

    registry.listen("a", {}, 3, "other");
    // Drops the listeners that webview "main" registered, leaving handler 3 from "other".
    registry.forget_webview("main");  // its page loaded anew
    EXPECT_EQ(handlers_of(registry, "a", {}), std::vector<std::uint64_t>{3});
}

TEST(EventRegistryTest, NamesAndTargetsAreChecked) {
    for (const char* good : {"saved", "app://x", "a-b_c:d/e", "9"})
        EXPECT_TRUE(is_valid_event_name(good)) << good;
    // Empty names, spaces, dots, non-ASCII letters and newlines are refused.
    for (const char* bad : {"", "a b", "a.b", "ä", "a\n"})
        EXPECT_FALSE(is_valid_event_name(bad)) << bad;

    EXPECT_EQ(EventTarget::from_json(json{{"kind", "Window"}, {"label", "main"}}).label, "main");
    EXPECT_EQ(EventTarget::from_json(json{{"kind", "App"}}).kind, Kind::App);
    // Each pair holds a refused value and the exact text its std::invalid_argument carries.
    const std::pair<json, const char*> refused[] = {
        {json("main"), "expected a target {kind, label}"},
        {json{{"kind", "Everyone"}}, "unknown target kind Everyone"},
        {json{{"kind", "Webview"}}, "a target of kind Webview needs a label"},
        {json{{"kind", "AnyLabel"}, {"label", 3}}, "a target of kind AnyLabel needs a label"},
    };
    for (const auto& [value, reason] : refused) {
        try {
            EventTarget::from_json(value);
            ADD_FAILURE() << value;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), reason);
        }
    }
}

TEST(EventRegistryTest, AnEmitWritesItsPayloadOncePerPage) {
    // Each listener's id and handler reach the script as [event, id, handler], such as
    // ["saved",1,7].
    const std::vector<EventListener> two{{1, "saved", {}, 7, "main"}, {2, "saved", {}, 8, "main"}};
    const auto small = delivery_scripts(two, nlohmann::ordered_json{{"n", "\u00e9"}});
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(small[0].webview, "main");
    EXPECT_EQ(small[0].script,
              "(() => { const payload = {\"n\":\"\\u00e9\"}; for (const [event, id, handler] of "
              "[[\"saved\",1,7],[\"saved\",2,8]]) window.dispatchEvent(new "
              "CustomEvent(\"ostrel:event\", {detail: {event, id, handler, payload}})); })();");
    // No listeners, no scripts.
    EXPECT_TRUE(delivery_scripts({}, nullptr).empty());

    // 20,000 listeners in one page and one in another, and a payload of 100 KB.
    std::vector<EventListener> many;
    for (std::uint32_t id = 1; id <= 20000; ++id)
        many.push_back({id, "big", {}, id, "main"});
    many.push_back({20001, "big", {}, 1, "other"});
    const std::string marker = "payload-start:" + std::string(100 * 1024, 'x');
    std::vector<PageDelivery> big;
    const auto took = ostrel::testing::cpu_time_of([&] {
        big = delivery_scripts(many, nlohmann::ordered_json{{"text", marker}});
    });
    // A bound on this thread's CPU time for 20,001 listeners.
    EXPECT_LT(took, std::chrono::seconds(2));
    ASSERT_EQ(big.size(), 2u);
    // Pages come out in the order their first listener appears: "main", then "other".
    EXPECT_EQ(big[0].webview, "main");
    EXPECT_EQ(big[1].webview, "other");
    for (const PageDelivery& page : big) {
        EXPECT_EQ(occurrences(page.script, "payload-start:"), 1u) << page.webview;
        // The bound allows the payload once plus 32 bytes a listener, 20001 × 32 = 640032 bytes,
        // so a payload repeated per listener would exceed it.
        EXPECT_LT(page.script.size(), marker.size() + 20001 * 32) << page.webview;
    }
}
