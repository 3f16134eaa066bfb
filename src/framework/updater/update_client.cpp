/*
 * Finds a newer release, downloads its package into a file opened before the transfer, and
 * verifies and installs it. check walks the endpoints in order through check_endpoint. download
 * streams chunks into the file, with progress batched by a pacer, then verifies the file on a
 * worker thread through run_off_main_loop. install works on the package that download handed back.
 * The network callbacks capture this, so the client must outlive every request it starts.
 */
#include "framework/updater/update_client.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gio/gio.h>

#include "framework/updater/package.h"
#include "framework/updater/progress_pacer.h"
#include "framework/updater/signed_version.h"
#include "framework/updater/version_order.h"

namespace ostrel::framework::updater {

namespace {

constexpr std::uint64_t kMaxDescriptionBytes = 1 << 20;

// Loops because write may store only part of piece; a call interrupted by EINTR is retried, and
// any other error becomes the failure text with strerror's wording.
Failure write_all(int fd, std::string_view piece) {
    while (!piece.empty()) {
        const ssize_t n = write(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::string("cannot store the download: ") + std::strerror(errno);
        piece.remove_prefix(static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

// A server that compressed the package on its way (though asked for no coding) has changed
// the signed bytes: the user should hear that rather than suspect the package.
std::string changed_by_server(const std::string& coding) {
    // No coding named means the server left the bytes alone, so nothing is added; with "gzip" the
    // suffix reads "; the update server changed its bytes (it sent them with Content-Encoding:
    // gzip)".
    if (coding.empty())
        return {};
    return "; the update server changed its bytes (it sent them with Content-Encoding: " + coding +
           ")";
}

// Allocated once per call and shared by both GTask callbacks; the completion callback deletes it
// after done has run.
struct ThreadJob {
    std::function<Failure()> work;
    std::function<void(Failure)> done;
    Failure answer;
};

}  // namespace

void run_off_main_loop(std::function<Failure()> work, std::function<void(Failure)> done) {
    auto* job = new ThreadJob{std::move(work), std::move(done), std::nullopt};
    GTask* task = g_task_new(
        nullptr, nullptr,
        [](GObject*, GAsyncResult*, gpointer data) {
            auto* finished = static_cast<ThreadJob*>(data);
            finished->done(std::move(finished->answer));
            delete finished;
        },
        job);
    g_task_set_task_data(task, job, nullptr);
    // Exceptions from work become failure texts here, so none escapes the worker thread; the
    // boolean only marks completion, and the real answer travels in the job.
    g_task_run_in_thread(task, [](GTask* self, gpointer, gpointer data, GCancellable*) {
        auto* running = static_cast<ThreadJob*>(data);
        try {
            running->answer = running->work();
        } catch (const std::exception& e) {
            running->answer = std::string("the update failed: ") + e.what();
        } catch (...) {
            running->answer = "the update failed";
        }
        g_task_return_boolean(self, TRUE);
    });
    g_object_unref(task);
}

UpdateClient::UpdateClient(UpdateSettings settings)
    : settings_(std::move(settings)),
      http_(settings_.extra_authority_pem, settings_.slow_download) {}

void UpdateClient::check(OnChecked done) {
    if (settings_.endpoints.empty())
        return done(Outcome<std::optional<ReleaseDescription>>::failure(
            "no update endpoint is configured"));
    check_endpoint(0, std::move(done));
}

void UpdateClient::check_endpoint(std::size_t index, OnChecked done) {
    // Shared because both the chunk callback and the completion callback use it after this
    // function returns.
    auto body = std::make_shared<std::string>();
    http_.get(
        settings_.endpoints[index], kMaxDescriptionBytes, [](auto, const auto&) {},
        [body](std::string_view piece) -> Failure {
            body->append(piece);
            return std::nullopt;
        },
        [this, index, body, done = std::move(done)](Failure failure) mutable {
            using Answer = Outcome<std::optional<ReleaseDescription>>;
            // Only a failed fetch moves on to the next endpoint, and only the last endpoint's
            // failure is reported; a body that fails to parse ends the check at once.
            if (failure && index + 1 < settings_.endpoints.size())
                return check_endpoint(index + 1, std::move(done));
            if (failure)
                return done(Answer::failure(*failure));
            auto release = read_release_description(*body);
            if (!release)
                return done(Answer::failure(release.error()));
            // A release not newer than the running one is no offer: with current 1.9.0, offered
            // 1.9.0 compares as 0 and answers absent, while offered 1.10.0 compares above because
            // its minor number is longer.
            if (compare_versions(release->version, settings_.current_version) <= 0)
                return done(Answer(std::nullopt));
            done(Answer(std::optional<ReleaseDescription>(std::move(*release))));
        });
}

void UpdateClient::download(const ReleaseDescription& release, OnEvent on_event,
                            OnDownloaded done) {
    using Answer = Outcome<std::shared_ptr<VerifiedPackage>>;
    // The signature and the target file are set up first, so a bad signature text or an unopenable
    // file fails before any download starts.
    auto signature = read_signature(release.signature);
    if (!signature)
        return done(Answer::failure(signature.error()));
    auto file = open_package_file(settings_.executable, settings_.system);
    if (!file)
        return done(Answer::failure(file.error()));
    auto package = std::make_shared<VerifiedPackage>(VerifiedPackage{std::move(*file)});
    const int fd = package->file.get();
    auto pacer = std::make_shared<ProgressPacer>([on_event](std::uint64_t bytes) {
        on_event({{"event", "Progress"}, {"data", {{"chunkLength", bytes}}}});
    });
    auto coding = std::make_shared<std::string>();
    http_.get(
        release.url, kMaxPackageBytes,
        [on_event, coding](std::optional<std::uint64_t> length, const std::string& named) {
            *coding = named;
            nlohmann::ordered_json event{{"event", "Started"}};
            event["data"]["contentLength"] =
                length ? nlohmann::ordered_json(*length) : nlohmann::ordered_json();
            on_event(event);
        },
        [pacer, fd](std::string_view piece) -> Failure {
            if (auto failure = write_all(fd, piece))
                return failure;
            pacer->add(piece.size());
            return std::nullopt;
        },
        [this, on_event, package, pacer, coding, signature = *signature, offered = release.version,
         done = std::move(done)](Failure failure) mutable {
            // Flushing first sends any progress still held by the pacer before Finished or the
            // failure answer.
            pacer->flush();
            if (failure)
                return done(Answer::failure(*failure));
            on_event({{"event", "Finished"}});
            // Everything the worker needs is copied into its lambda, so the worker thread touches
            // nothing of this client.
            const PublicKey key = settings_.key;
            run_off_main_loop(
                [key, signature, package, offered, coding = *coding]() -> Failure {
                    // The bytes must match the signature first, with the server's content coding
                    // named on failure; only then is the signature's trusted comment checked
                    // against the offered version, and that check's failure text, if any, is the
                    // answer.
                    if (auto rejected = verify_file(key, signature, package->file.get()))
                        return "signature verification failed: " + *rejected +
                               changed_by_server(coding);
                    return check_signed_version(signature.trusted_comment, offered);
                },
                [package, done = std::move(done)](Failure rejected) {
                    if (rejected)
                        return done(Answer::failure(*rejected));
                    done(Answer(package));
                });
        });
}

void UpdateClient::install(std::shared_ptr<VerifiedPackage> package, OnInstalled done) {
    // Copied out so the worker thread does not read settings_; done receives install_package's
    // answer back on the main loop.
    const std::string executable = settings_.executable;
    const InstallSystem system = settings_.system;
    run_off_main_loop([package, executable,
                       system] { return install_package(package->file.get(), executable, system); },
                      std::move(done));
}

}  // namespace ostrel::framework::updater
