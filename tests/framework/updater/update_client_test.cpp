#include <sys/stat.h>

#include <gtest/gtest.h>

#include <glib.h>

#include "framework/updater/update_client.h"
#include "signing_kit.h"
#include "support/test_env.h"
#include "tls_test_server.h"

using namespace ostrel::framework;
using namespace ostrel::framework::updater;
using namespace ostrel::testing;

namespace {

// Runs the main loop until `done` is set (bounded, so a hang fails instead of blocking).
void run_until(const bool& done) {
    const gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    while (!done && g_get_monotonic_time() < deadline)
        g_main_context_iteration(nullptr, TRUE);
    ASSERT_TRUE(done) << "timed out";
}

std::string description(const std::string& version, const std::string& url,
                        const std::string& signature) {
    return nlohmann::json{
        {"version", version},
        {"notes", "notes of " + version},
        {"pub_date", "2026-12-01T10:00:00Z"},
        {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}}
        .dump();
}

class UpdateClientTest : public ::testing::Test {
  protected:
    void SetUp() override { write_file(installed, "old program"); }

    UpdateSettings settings(bool trust_test_authority = true) {
        UpdateSettings s;
        s.endpoints = {server.url("/ostrel/latest.json")};
        s.key = *read_public_key(key.public_base64());
        s.current_version = *SemanticVersion::parse("0.7.1");
        s.executable = installed.string();
        if (trust_test_authority)
            s.extra_authority_pem = read_file(test_pki() / "ca.pem");
        return s;
    }

    Outcome<std::optional<ReleaseDescription>> check(UpdateClient& client) {
        bool done = false;
        auto answer = Outcome<std::optional<ReleaseDescription>>::failure("not answered");
        client.check([&](auto got) {
            answer = std::move(got);
            done = true;
        });
        run_until(done);
        return answer;
    }

    // Download and install as the page's one call does; the events as they came.
    Failure update(UpdateClient& client, const ReleaseDescription& release,
                   std::vector<nlohmann::ordered_json>& events) {
        bool done = false;
        Failure result = "not answered";
        client.download(
            release, [&](const nlohmann::ordered_json& e) { events.push_back(e); },
            [&](Outcome<std::shared_ptr<VerifiedPackage>> got) {
                if (!got) {
                    result = got.error();
                    done = true;
                    return;
                }
                client.install(*got, [&](Failure failure) {
                    result = failure;
                    done = true;
                });
            });
        run_until(done);
        return result;
    }

    // Serves a signed package of "new program" (or of `content`) and its description.
    ReleaseDescription offer(const std::string& package_response_body = {},
                             bool with_length = true) {
        auto package = make_package(scratch, "p.tar.gz", {{"ostrel", "new program"}});
        const std::string signature = minisign_sign(key, package);
        const std::string body =
            package_response_body.empty() ? read_file(package) : package_response_body;
        server.answer("/p.tar.gz", http_ok(body, with_length));
        auto release =
            read_release_description(description("0.8.0", server.url("/p.tar.gz"), signature));
        return *release;
    }

    TempDir dir;
    TempDir scratch;
    std::filesystem::path installed = dir.path() / "ostrel";
    MinisignKey key = make_minisign_key(scratch, "maker");
    TlsTestServer server{test_pki()};
};

}  // namespace

TEST_F(UpdateClientTest, CheckOffersOnlyANewerVersion) {
    UpdateClient client(settings());
    struct Case {
        const char* version;
        bool offered;
    };
    for (const Case& c : {Case{"0.8.0", true}, Case{"0.7.2-rc.1", true}, Case{"0.7.1", false},
                          Case{"0.7.1+rebuild", false}, Case{"0.7.0", false}}) {
        server.answer("/ostrel/latest.json",
                      http_ok(description(c.version, "https://h/p.tar.gz", "c2ln")));
        auto answer = check(client);
        ASSERT_TRUE(answer) << c.version << ": " << answer.error();
        EXPECT_EQ(answer->has_value(), c.offered) << c.version;
        if (c.offered) {
            EXPECT_EQ((*answer)->notes, std::string("notes of ") + c.version);
        }
    }
}

TEST_F(UpdateClientTest, CheckFailsWithAReadableReason) {
    struct Case {
        const char* name;
        std::string response;
        bool trusted;
        std::string error_part;
    };
    const Case cases[] = {
        {"server error", http_status(500, "Internal Server Error"), true,
         "answered 500 Internal Server Error"},
        {"not found", http_status(404, "Not Found"), true, "answered 404"},
        {"not JSON", http_ok("<html>hello</html>"), true, "invalid release description"},
        {"untrusted certificate", http_ok(description("9.0.0", "https://h/p", "s")), false,
         "cannot reach the update server"},
    };
    for (const Case& c : cases) {
        server.answer("/ostrel/latest.json", c.response);
        UpdateClient client(settings(c.trusted));
        auto answer = check(client);
        ASSERT_FALSE(answer) << c.name;
        EXPECT_NE(answer.error().find(c.error_part), std::string::npos)
            << c.name << ": " << answer.error();
    }
}

TEST_F(UpdateClientTest, RefusesAPlainHttpEndpoint) {
    UpdateSettings plain = settings();
    plain.endpoints = {"http://127.0.0.1:9/ostrel/latest.json"};
    UpdateClient client(plain);
    auto answer = check(client);
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().find("not https"), std::string::npos) << answer.error();
}

TEST_F(UpdateClientTest, InstallsTheVerifiedPackageWithProgressInOrder) {
    for (bool with_length : {true, false}) {
        write_file(installed, "old program");
        chmod(installed.c_str(), 0755);
        UpdateClient client(settings());
        std::vector<nlohmann::ordered_json> events;
        const ReleaseDescription release = offer({}, with_length);
        EXPECT_EQ(update(client, release, events), std::nullopt);
        EXPECT_EQ(read_file(installed), "new program");

        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front()["event"], "Started");
        const auto length = std::filesystem::file_size(scratch.path() / "p.tar.gz");
        EXPECT_EQ(events.front()["data"]["contentLength"],
                  with_length ? nlohmann::ordered_json(length) : nlohmann::ordered_json());
        EXPECT_EQ(events.back().dump(), R"({"event":"Finished"})");
        std::uint64_t received = 0;
        for (std::size_t i = 1; i + 1 < events.size(); ++i) {
            EXPECT_EQ(events[i]["event"], "Progress");
            received += events[i]["data"]["chunkLength"].get<std::uint64_t>();
        }
        EXPECT_EQ(received, length);
    }
}

TEST_F(UpdateClientTest, AFailedDownloadOrCheckLeavesTheOldProgram) {
    UpdateClient client(settings());
    const ReleaseDescription good = offer();
    const std::string package = read_file(scratch.path() / "p.tar.gz");

    std::string tampered = package;
    tampered[tampered.size() / 2] ^= 1;
    struct Case {
        const char* name;
        std::string response;
        std::string error_part;
    };
    const Case cases[] = {
        {"cut short",
         "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
             std::to_string(package.size()) + "\r\n\r\n" + package.substr(0, package.size() / 2),
         "the download ended after"},
        {"server error", http_status(503, "Service Unavailable"), "answered 503"},
        {"tampered", http_ok(tampered), "signature verification failed"},
    };
    for (const Case& c : cases) {
        server.answer("/p.tar.gz", c.response);
        std::vector<nlohmann::ordered_json> events;
        Failure failure = update(client, good, events);
        ASSERT_TRUE(failure) << c.name;
        EXPECT_NE(failure->find(c.error_part), std::string::npos) << c.name << ": " << *failure;
        EXPECT_EQ(read_file(installed), "old program") << c.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1)
            << c.name;
    }
}

TEST_F(UpdateClientTest, AsksForNoContentCodingAndTakesTheBytesAsSent) {
    UpdateClient client(settings());
    const ReleaseDescription release = offer();
    server.answer("/ostrel/latest.json", http_ok(release.raw.dump()));
    // Served as many servers serve a .gz file: its own bytes, labelled as gzip-coded.
    server.answer("/p.tar.gz", http_ok(read_file(scratch.path() / "p.tar.gz"), true,
                                       "Content-Encoding: gzip\r\n"));
    auto answer = check(client);
    ASSERT_TRUE(answer && *answer) << (answer ? "no offer" : answer.error());
    std::vector<nlohmann::ordered_json> events;
    EXPECT_EQ(update(client, **answer, events), std::nullopt);
    EXPECT_EQ(read_file(installed), "new program");

    const auto heads = server.request_heads();
    ASSERT_EQ(heads.size(), 2u);
    for (const std::string& head : heads)
        EXPECT_NE((head + "\r\n").find("\r\nAccept-Encoding: identity\r\n"), std::string::npos)
            << head;
}
