/*
 * Tests the update client against a local HTTPS test server: checking for a newer release,
 * downloading and verifying a signed package, and installing the program from it. A fixture gives
 * each test an installed "old program", a signing key, a server trusted through the test
 * authority, and settings that point the client at that server. Its helpers run the GLib main loop
 * until the client's asynchronous callbacks report, so each test reads like sequential code. Many
 * cases then check that a refusal names its reason and leaves the installed file and its folder as
 * they were.
 */
#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include <glib.h>

#include "framework/updater/progress_pacer.h"
#include "framework/updater/update_client.h"
#include "signing_kit.h"
#include "support/test_env.h"
#include "tls_test_server.h"

using namespace ostrel::framework;
using namespace ostrel::framework::updater;
using namespace ostrel::testing;

namespace {

// Built once and shared by every test; installs that succeed are checked by comparing the
// installed file with these bytes.
const std::string kNewProgram = native_program("new program");

// Runs the main loop until `done` is set (bounded, so a hang fails instead of blocking).
void run_until(const bool& done) {
    // The deadline is checked once per loop iteration, so a client that never answers fails after
    // about 20 s instead of hanging the test run.
    const gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
    while (!done && g_get_monotonic_time() < deadline)
        g_main_context_iteration(nullptr, TRUE);
    // A fatal assertion here ends only run_until, so the caller goes on and returns its "not
    // answered" default, which then fails the caller's own checks.
    ASSERT_TRUE(done) << "timed out";
}

// Builds the release description JSON the client reads, with one linux-x86_64 entry pointing at
// `url` with `signature`; its notes are derived from the version so a test can tell which
// description was offered.
std::string description(const std::string& version, const std::string& url,
                        const std::string& signature) {
    return nlohmann::json{
        {"version", version},
        {"notes", "notes of " + version},
        {"pub_date", "2026-12-01T10:00:00Z"},
        {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}}
        .dump();
}

// `dir` holds only the installed program, so a count of one entry in it proves that nothing was
// left behind; packages and keys go to `scratch`.
class UpdateClientTest : public ::testing::Test {
  protected:
    void SetUp() override { write_file(installed, "old program"); }

    // The current version is 0.7.1, so any offered 0.8.0 counts as newer; without the test
    // authority's PEM, the server's certificate is not trusted.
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
        // Starts as a failure, so a timed-out check reports "not answered" instead of a default
        // value.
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
        // Failure is compared with nullopt and dereferenced as text elsewhere, so this text stands
        // for a call that never finished.
        Failure result = "not answered";
        client.download(
            release, [&](const nlohmann::ordered_json& e) { events.push_back(e); },
            [&](Outcome<std::shared_ptr<VerifiedPackage>> got) {
                // A failed download ends the step here; install is reached only with a verified
                // package.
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

    // Serves a signed package of the new program (or of `content`) and its description.
    ReleaseDescription offer(const std::string& package_response_body = {},
                             bool with_length = true) {
        // The package is signed over its real bytes even when another body is served, so a
        // substituted body must fail verification.
        auto package = make_package(scratch, "p.tar.gz", {{"ostrel", kNewProgram}});
        const std::string signature = minisign_sign(key, package);
        const std::string body =
            package_response_body.empty() ? read_file(package) : package_response_body;
        // With `with_length` false the response has no Content-Length, and the body ends only when
        // the server closes the connection.
        server.answer("/p.tar.gz", http_ok(body, with_length));
        auto release =
            read_release_description(description("0.8.0", server.url("/p.tar.gz"), signature));
        return *release;
    }

    TempDir dir;
    TempDir scratch;
    // Declared after `dir`, because members are initialised in declaration order and this path
    // uses `dir`.
    std::filesystem::path installed = dir.path() / "ostrel";
    MinisignKey key = make_minisign_key(scratch, "maker");
    TlsTestServer server{test_pki()};
};

}  // namespace

// One client is reused for every case, so each check reads the description that is being served at
// that moment.
TEST_F(UpdateClientTest, CheckOffersOnlyANewerVersion) {
    UpdateClient client(settings());
    struct Case {
        const char* version;
        bool offered;
    };
    // A pre-release of a later patch is newer than 0.7.1, but build metadata does not raise
    // precedence, so 0.7.1+rebuild is not offered.
    for (const Case& c : {Case{"0.8.0", true}, Case{"0.7.2-rc.1", true}, Case{"0.7.1", false},
                          Case{"0.7.1+rebuild", false}, Case{"0.7.0", false}}) {
        // The package URL and signature are never fetched or verified by a check; only the version
        // and notes matter here.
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
        // A new client per case, because trust of the test authority is a setting fixed when the
        // client is built.
        UpdateClient client(settings(c.trusted));
        auto answer = check(client);
        ASSERT_FALSE(answer) << c.name;
        EXPECT_NE(answer.error().find(c.error_part), std::string::npos)
            << c.name << ": " << answer.error();
    }
}

TEST_F(UpdateClientTest, RefusesAPlainHttpEndpoint) {
    UpdateSettings plain = settings();
    // Port 9 on loopback; the test expects the refusal to name the scheme instead of a connection
    // error.
    plain.endpoints = {"http://127.0.0.1:9/ostrel/latest.json"};
    UpdateClient client(plain);
    auto answer = check(client);
    ASSERT_FALSE(answer);
    EXPECT_NE(answer.error().find("not https"), std::string::npos) << answer.error();
}

TEST_F(UpdateClientTest, InstallsTheVerifiedPackageWithProgressInOrder) {
    // The same install must work whether or not the server sends a Content-Length.
    for (bool with_length : {true, false}) {
        write_file(installed, "old program");
        // The file is rewritten and made executable again, so the second pass starts from an old
        // program like the first.
        chmod(installed.c_str(), 0755);
        UpdateClient client(settings());
        std::vector<nlohmann::ordered_json> events;
        const ReleaseDescription release = offer({}, with_length);
        EXPECT_EQ(update(client, release, events), std::nullopt);
        EXPECT_TRUE(read_file(installed) == kNewProgram);

        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front()["event"], "Started");
        const auto length = std::filesystem::file_size(scratch.path() / "p.tar.gz");
        // Without a length, the Started event carries a null contentLength instead of a number.
        EXPECT_EQ(events.front()["data"]["contentLength"],
                  with_length ? nlohmann::ordered_json(length) : nlohmann::ordered_json());
        EXPECT_EQ(events.back().dump(), R"({"event":"Finished"})");
        std::uint64_t received = 0;
        // Every event between Started and Finished must be Progress, and their chunk lengths must
        // add up to the package's size on disk.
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
    // Flipping the lowest bit of the middle byte keeps the size but breaks the signature.
    tampered[tampered.size() / 2] ^= 1;
    struct Case {
        const char* name;
        std::string response;
        std::string error_part;
    };
    // "cut short" promises the full length in its header but closes after half the body.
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
        // Only the installed program may remain in `dir`; a temporary file from a failed install
        // would make two.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1)
            << c.name;
    }
}

TEST_F(UpdateClientTest, AsksForNoContentCodingAndTakesTheBytesAsSent) {
    UpdateClient client(settings());
    const ReleaseDescription release = offer();
    // The description's own JSON is served, so the check and the download both go through this
    // server and both are recorded.
    server.answer("/ostrel/latest.json", http_ok(release.raw.dump()));
    // Served as many servers serve a .gz file: its own bytes, labelled as gzip-coded.
    server.answer("/p.tar.gz", http_ok(read_file(scratch.path() / "p.tar.gz"), true,
                                       "Content-Encoding: gzip\r\n"));
    auto answer = check(client);
    ASSERT_TRUE(answer && *answer) << (answer ? "no offer" : answer.error());
    std::vector<nlohmann::ordered_json> events;
    EXPECT_EQ(update(client, **answer, events), std::nullopt);
    EXPECT_TRUE(read_file(installed) == kNewProgram);

    const auto heads = server.request_heads();
    ASSERT_EQ(heads.size(), 2u);
    // The head is given a trailing CRLF and the pattern a leading one, so the header matches only
    // as a whole line, including when it is the last line of the head.
    for (const std::string& head : heads)
        EXPECT_NE((head + "\r\n").find("\r\nAccept-Encoding: identity\r\n"), std::string::npos)
            << head;
}

namespace {

// A fixed seed makes the bytes the same on every run; taking the top byte of the state at each
// step gives data that gzip cannot shrink much, so a package keeps about the size asked for.
std::string random_bytes(std::size_t size) {
    std::string out(size, '\0');
    guint32 state = 12345;
    for (char& c : out) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return out;
}

// -n leaves the name and time out of the gzip header and -f overwrites an earlier .gz; gzip writes
// its output next to the input with ".gz" appended.
std::string gzip_of(const TempDir& scratch, const std::string& bytes) {
    const auto plain = scratch.path() / "to-gzip";
    write_file(plain, bytes);
    sh("gzip -nf '" + plain.string() + "'");
    return read_file(plain.string() + ".gz");
}

}  // namespace

// The watch's arithmetic is SlowTransferWatchTest's, on a clock of its own; this is its wiring
// into a real download, with every case far from the floor: a window of 4 s (the handshake
// and head take some 0.1 s under the sanitizers, 1 s and more on a busy machine), transfers
// that fail bringing nothing or a trickle, and one that passes at full speed.
TEST_F(UpdateClientTest, ADownloadThatTricklesFailsAfterTheWindow) {
    UpdateSettings slow = settings();
    // With 1024 bytes/s over a 4 s window, a download fails if less than 4096 bytes arrive in any
    // 4 s after the window has run.
    slow.slow_download = {.min_bytes_per_second = 1024, .window = std::chrono::seconds(4)};
    UpdateClient client(slow);
    // 8 KiB of random bytes keep the compressed package well above what the trickle cases deliver
    // within the window.
    auto package =
        make_package(scratch, "big.tar.gz", {{"ostrel", native_program(random_bytes(8 << 10))}});
    const std::string body = read_file(package);
    const std::string response = http_ok(body);
    // The size of the status line and headers, so `at_once` can send exactly the head and nothing
    // of the body.
    const std::size_t head = response.size() - body.size();
    auto release = *read_release_description(
        description("0.8.0", server.url("/big.tar.gz"), minisign_sign(key, package)));
    using std::chrono::milliseconds;
    struct Case {
        const char* name;
        std::size_t at_once, step_bytes;
        milliseconds step;
        bool fails;
    };
    // One byte per 20 ms is 50 bytes/s; "stalls" sends 1024 body bytes and then nothing for 60 s,
    // which is 256 bytes/s over the window; full speed sends the whole response at once.
    const Case cases[] = {
        {"body at 50 bytes/s", head, 1, milliseconds(20), true},
        {"head at 50 bytes/s", 0, 1, milliseconds(20), true},
        {"stalls after the first KiB", head + 1024, 1, milliseconds(60'000), true},
        {"at full speed", response.size(), 1, milliseconds(20), false},
    };
    for (const Case& c : cases) {
        write_file(installed, "old program");
        server.answer_slowly("/big.tar.gz", response, c.at_once, c.step_bytes, c.step);
        std::vector<nlohmann::ordered_json> events;
        Failure failure = update(client, release, events);
        if (!c.fails) {
            EXPECT_EQ(failure, std::nullopt) << c.name;
            continue;
        }
        ASSERT_TRUE(failure) << c.name;
        EXPECT_NE(failure->find("the download is too slow: "), std::string::npos)
            << c.name << ": " << *failure;
        // The reason must name the window and the floor as they were configured.
        EXPECT_NE(failure->find("in the last 4 s, under 1 KiB/s"), std::string::npos)
            << c.name << ": " << *failure;
        EXPECT_EQ(read_file(installed), "old program") << c.name;
    }
}

// The pacing itself is ProgressPacerTest's, on a clock of its own; here the real download's
// messages must add up, and be no more than one per 50 ms of the time the download took
// (a bound no schedule of a busy machine can break: the pacer counts on the same clock).
TEST_F(UpdateClientTest, ProgressReachesThePageAtMostEveryFiftyMilliseconds) {
    UpdateClient client(settings());
    // 4 MiB of random bytes make about 64 pieces of 64 KiB, so pieces arrive far more often than
    // the pacer may report them.
    auto package = make_package(scratch, "big.tar.gz", {{"ostrel", random_bytes(4 << 20)}});
    const std::string body = read_file(package);
    const std::string response = http_ok(body);
    // 64 KiB every 5 ms: a piece far more often than the page should hear of one.
    server.answer_slowly("/big.tar.gz", response, response.size() - body.size(), 64 << 10,
                         std::chrono::milliseconds(5));
    auto release = *read_release_description(
        description("0.8.0", server.url("/big.tar.gz"), minisign_sign(key, package)));
    std::vector<nlohmann::ordered_json> events;
    bool done = false;
    // Timing runs from before the download starts until its callback, so the interval count below
    // covers the whole transfer.
    const auto start = std::chrono::steady_clock::now();
    auto end = start;
    client.download(
        release, [&](const nlohmann::ordered_json& e) { events.push_back(e); },
        [&](auto got) {
            end = std::chrono::steady_clock::now();
            EXPECT_TRUE(got) << got.error();
            done = true;
        });
    run_until(done);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.back().dump(), R"({"event":"Finished"})");
    std::uint64_t received = 0;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i]["event"], "Progress");
        received += events[i]["data"]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(received, body.size());
    // One at the first piece, one per interval after it, the last one at the end.
    const std::size_t progress = events.size() - 2;
    // For example, 650 ms with a 50 ms interval gives 13 intervals, so at most 15 Progress events
    // are allowed.
    const auto intervals = (end - start) / ProgressPacer::kInterval;
    EXPECT_LE(progress, static_cast<std::size_t>(intervals) + 2)
        << progress << " messages in " << (end - start) / std::chrono::milliseconds(1) << " ms";
}

TEST_F(UpdateClientTest, RefusesWhatTheServerGotWrongWithAClearReason) {
    UpdateClient client(settings());
    const ReleaseDescription good = offer();
    const std::string package = read_file(scratch.path() / "p.tar.gz");
    const std::string size = std::to_string(package.size());
    // Builds a response with a 200 status line and Connection: close, followed by the given
    // headers, a blank line and the body.
    auto raw = [&](const std::string& headers, const std::string& body) {
        return "HTTP/1.1 200 OK\r\nConnection: close\r\n" + headers + "\r\n" + body;
    };
    // A real gzip of the package stands in for a server that compresses on the way; the client
    // keeps the bytes as sent, so the signature must fail and the reason must name the header.
    const std::string gzipped = gzip_of(scratch, package);
    struct Case {
        const char* name;
        std::string response;
        std::string error;
    };
    // Each error is compared whole, so its exact wording is part of what is tested.
    const Case cases[] = {
        {"negative length", raw("Content-Length: -5\r\n", package),
         "the update server sent an invalid Content-Length: -5"},
        {"two lengths", raw("Content-Length: " + size + "\r\nContent-Length: 7\r\n", package),
         "the update server sent different Content-Length headers: " + size + ", 7"},
        {"gzipped on the way",
         raw("Content-Encoding: gzip\r\nContent-Length: " + std::to_string(gzipped.size()) + "\r\n",
             gzipped),
         "signature verification failed: the package does not match its signature; the update "
         "server changed its bytes (it sent them with Content-Encoding: gzip)"},
    };
    for (const Case& c : cases) {
        server.answer("/p.tar.gz", c.response);
        std::vector<nlohmann::ordered_json> events;
        Failure failure = update(client, good, events);
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(*failure, c.error) << c.name;
        EXPECT_EQ(read_file(installed), "old program") << c.name;
    }
    // The release description is read through the same rules.
    server.answer("/ostrel/latest.json", raw("Content-Length: -1\r\n", good.raw.dump()));
    // A negative length in the description's response is refused in the same words as for a
    // package.
    auto answer = check(client);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "the update server sent an invalid Content-Length: -1");
}

TEST_F(UpdateClientTest, APackageSignedAsAnotherVersionIsRefused) {
    UpdateClient client(settings());
    auto package = make_package(scratch, "p.tar.gz", {{"ostrel", kNewProgram}});
    server.answer("/p.tar.gz", http_ok(read_file(package)));
    struct Case {
        const char* comment;
        Failure error;
    };
    // The trusted comment must name the offered version; ".0.6.0" is still read as 0.6.0, and a
    // comment without a version is refused with instructions for signing.
    const Case cases[] = {
        {"ostrel 0.7.1",
         "the package is signed as version 0.7.1, but the update server offers 0.8.0; nothing "
         "was installed"},
        {"ostrel 0.9.0",
         "the package is signed as version 0.9.0, but the update server offers 0.8.0; nothing "
         "was installed"},
        {"ostrel .0.6.0",
         "the package is signed as version 0.6.0, but the update server offers 0.8.0; nothing "
         "was installed"},
        {"ostrel test",
         "the package's signed comment names no version, so it could be any release; sign the "
         "package with its version in the trusted comment, as scripts/release-update does "
         "(minisign -S -t \"ostrel 0.8.0\" -m <package>); nothing was installed"},
        {"ostrel 0.8.0", std::nullopt},
    };
    for (const Case& c : cases) {
        write_file(installed, "old program");
        // Signs with the trusted comment of each case; the same package bytes are served every
        // time.
        const auto release = *read_release_description(description(
            "0.8.0", server.url("/p.tar.gz"), minisign_sign(key, package, false, c.comment)));
        std::vector<nlohmann::ordered_json> events;
        EXPECT_EQ(update(client, release, events), c.error) << c.comment;
        // On a refusal the old program stays; only the matching comment installs the new one.
        EXPECT_TRUE(read_file(installed) == (c.error ? "old program" : kNewProgram)) << c.comment;
    }
}

namespace {

// A copy of `program` with the bytes at `offset` of its ELF header set to `value`.
template <class Value>
std::string patched(std::string program, std::size_t offset, Value value) {
    // Writes in host byte order, which matches the ELF header of a program built for this machine.
    std::memcpy(program.data() + offset, &value, sizeof value);
    return program;
}

}  // namespace

// A signed package whose ostrel cannot run here would leave the user with no program once the
// dialog relaunches: each is refused with its reason and the old program stays.
TEST_F(UpdateClientTest, APackageWhoseProgramCannotRunHereIsRefused) {
    using Header = ElfW(Ehdr);
    // The header's e_machine is read from a real native program, so the other architecture is
    // chosen relative to this build.
    const std::string program = native_program();
    std::uint16_t machine = 0;
    std::memcpy(&machine, program.data() + offsetof(Header, e_machine), sizeof machine);
    // Any machine other than x86_64 is replaced by x86_64; x86_64 itself is replaced by aarch64.
    const std::uint16_t other_machine = machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
    struct Case {
        const char* name;
        std::string content;
        // Extends the file with zeros, so a 256 MiB program costs little on disk and in the tar
        // archive made with -S.
        std::size_t hole = 0;  // zeros after `content`, stored sparse
        const char* reason;
    };
    // 26 bytes are fewer than an ELF header; the script is longer than a header but lacks the ELF
    // magic; the other cases change one header field of a real program or cut it short.
    const Case cases[] = {
        {"26 bytes of text", "#!/bin/sh\necho new version", 0, "it is too short to be an ELF file"},
        {"a script", "#!/bin/sh\n" + std::string(200, '#') + "\necho new version\n", 0,
         "it is not an ELF file"},
        {"a sparse file that only begins with an ELF header", program.substr(0, sizeof(Header)),
         std::size_t(256) << 20, "it has no loadable segment"},
        {"another architecture", patched(program, offsetof(Header, e_machine), other_machine), 0,
         "it is built for another architecture"},
        {"32-bit", patched(program, EI_CLASS, std::uint8_t(ELFCLASS32)), 0,
         "it is a 32-bit program"},
        {"an object file", patched(program, offsetof(Header, e_type), std::uint16_t(ET_REL)), 0,
         "it is neither an executable nor a position-independent program"},
        {"program headers past the end",
         patched(program, offsetof(Header, e_phoff), ElfW(Off)(program.size())), 0,
         "its program headers lie outside the file"},
        {"cut short", program.substr(0, program.size() / 2), 0,
         "a loadable segment lies outside the file"},
    };
    UpdateClient client(settings());
    for (const Case& c : cases) {
        write_file(installed, "old program");
        const auto staging = scratch.path() / "staging";
        // Cleared each pass so the archive holds only this case's program.
        std::filesystem::remove_all(staging);
        write_file(staging / "ostrel", c.content);
        std::filesystem::resize_file(staging / "ostrel", c.content.size() + c.hole);
        const auto package = scratch.path() / "bad.tar.gz";
        sh("tar -S -czf '" + package.string() + "' -C '" + staging.string() + "' ostrel");
        server.answer("/bad.tar.gz", http_ok(read_file(package)));
        const auto release = *read_release_description(
            description("0.8.0", server.url("/bad.tar.gz"), minisign_sign(key, package)));
        std::vector<nlohmann::ordered_json> events;
        Failure failure = update(client, release, events);
        ASSERT_TRUE(failure) << c.name;
        // rfind at 0 checks that the message begins with this prefix; the case's reason must
        // follow it.
        EXPECT_EQ(
            failure->rfind("the update package's ostrel is not a program for this machine: ", 0),
            0u)
            << c.name << ": " << *failure;
        EXPECT_NE(failure->find(c.reason), std::string::npos) << c.name << ": " << *failure;
        EXPECT_EQ(read_file(installed), "old program") << c.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1)
            << c.name;
    }
    // The same client still installs a good package.
    std::vector<nlohmann::ordered_json> events;
    // A refused package leaves nothing behind in the client that stops a later good package from
    // installing.
    EXPECT_EQ(update(client, offer(), events), std::nullopt);
    EXPECT_TRUE(read_file(installed) == kNewProgram);
}
