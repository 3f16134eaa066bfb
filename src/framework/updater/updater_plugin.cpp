/*
 * Exposes the update client to pages as commands. check turns a newer release into an UpdateOffer
 * held in the page's resource table, and run downloads, installs, or does both for the offer found
 * by its rid. An offer's busy flag allows one run at a time, and a downloaded package stays on the
 * offer until an install uses it. The client is built in start from the manifest section and the
 * build's trust settings; without it every command answers with a failure.
 */
#include "framework/updater/updater_plugin.h"

#include <glib.h>

#include "framework/app.h"
#include "framework/channel/page_channel.h"
#include "framework/relaunch.h"
#include "framework/resources/resources_plugin.h"
#include "framework/updater/build_trust.h"
#include "framework/updater/update_client.h"

namespace ostrel::framework {

namespace {

using namespace updater;

// An offer the page holds until it closes it: the release and, once fetched, its package.
struct UpdateOffer : Resource {
    explicit UpdateOffer(ReleaseDescription r) : release(std::move(r)) {}
    ReleaseDescription release;
    // Filled by a successful download and reset after any install attempt.
    std::shared_ptr<VerifiedPackage> package;
    // Set for the length of one run and cleared in its reply, so a second download or install of
    // the same offer is refused meanwhile.
    bool busy = false;
};

// Rebuilds url with port in place of the one it had, keeping scheme, user info, host, path, query
// and fragment; text GLib cannot parse comes back unchanged.
std::string with_port(const std::string& url, std::uint16_t port) {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri)
        return url;
    GUri* moved = g_uri_build(G_URI_FLAGS_NONE, g_uri_get_scheme(uri), g_uri_get_userinfo(uri),
                              g_uri_get_host(uri), port, g_uri_get_path(uri), g_uri_get_query(uri),
                              g_uri_get_fragment(uri));
    char* text = g_uri_to_string(moved);
    std::string out = text;
    g_free(text);
    g_uri_unref(moved);
    g_uri_unref(uri);
    return out;
}

std::optional<std::string> read_settings(const nlohmann::ordered_json& config,
                                         const AppContext& context, UpdateSettings& out) {
    // Checks run in order and the first problem is returned; endpoints accepted before a later
    // failure stay in out.
    if (!config.is_object() || !config.contains("endpoints") || !config["endpoints"].is_array() ||
        config["endpoints"].empty())
        return "the updater has no endpoints";
    const BuildTrust trust = build_trust();
    for (const auto& endpoint : config["endpoints"]) {
        if (!endpoint.is_string() || !is_https_url(endpoint.get<std::string>()))
            return "the update endpoint is not an https address: " + endpoint.dump();
        const std::string url = endpoint.get<std::string>();
        // When the build's trust settings name an endpoint port, every endpoint is rewritten to
        // use it.
        out.endpoints.push_back(trust.endpoint_port ? with_port(url, *trust.endpoint_port) : url);
    }
    if (!config.contains("pubkey") || !config["pubkey"].is_string())
        return "the updater has no public key";
    auto key = read_public_key(config["pubkey"].get<std::string>());
    if (!key)
        return key.error();
    out.key = *key;
    out.current_version = context.package.version;
    out.executable = process_image().executable;
    out.extra_authority_pem = trust.extra_authority_pem;
    // Only the window is overridden, and only when the build sets one; the minimum rate keeps its
    // default.
    if (trust.slow_download_window)
        out.slow_download.window = *trust.slow_download_window;
    return std::nullopt;
}

nlohmann::ordered_json offer_record(ResourceId rid, const std::string& current,
                                    const ReleaseDescription& release) {
    // An absent date or notes becomes JSON null rather than a missing key.
    auto optional = [](const std::optional<std::string>& text) {
        return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json();
    };
    return {{"rid", rid},
            {"currentVersion", current},
            {"version", release.version_text},
            {"date", optional(release.pub_date)},
            {"body", optional(release.notes)},
            {"rawJson", release.raw}};
}

class UpdaterPlugin : public Plugin {
  public:
    std::string name() const override { return "updater"; }

    std::optional<std::string> start(App& app, const nlohmann::ordered_json& config) override {
        UpdateSettings settings;
        // On any settings error client_ stays null, so every later command is refused.
        if (auto error = read_settings(config, app.context(), settings))
            return error;
        client_ = std::make_unique<UpdateClient>(std::move(settings));
        return std::nullopt;
    }

    bool handle(App& app, Call& call) override {
        if (call.command == "check")
            check(app, call);
        else if (call.command == "download")
            run(app, call, true, false);
        else if (call.command == "install")
            run(app, call, false, true);
        else if (call.command == "download_and_install")
            run(app, call, true, true);
        else
            return false;
        // Unknown commands returned false above, leaving them unhandled.
        return true;
    }

  private:
    void check(App& app, Call& call) {
        ResourceTable* table = resource_table(app);
        if (!client_ || !table)
            return call.respond(false, "the update client is not running");
        const std::string current = app.context().package.version.to_string();
        const ResourceTable::Page page = table->page();
        client_->check([table, page, current, respond = call.respond](auto answer) {
            if (!answer)
                return respond(false, answer.error());
            // A check that succeeds with no newer release answers null.
            if (!*answer)
                return respond(true, nullptr);
            auto offer = std::make_shared<UpdateOffer>(std::move(**answer));
            const ResourceId rid = table->add_for(page, offer);
            // add_for answers 0 when the page that asked is no longer there, so no offer is stored
            // for it.
            if (rid == 0)
                return respond(false, "the page that asked for the update has gone");
            respond(true, offer_record(rid, current, offer->release));
        });
    }

    // Downloads and verifies, installs, or both, for the offer named by `rid`.
    void run(App& app, Call& call, bool fetch, bool put_in_place) {
        std::shared_ptr<PageChannel> channel;
        // A progress channel is only needed when fetching; install alone runs without one.
        if (fetch && !(channel = PageChannel::from_argument(app, call, "onEvent")))
            return;
        auto rid = rid_argument(call);
        if (!rid)
            return;
        ResourceTable* table = resource_table(app);
        auto offer = table ? table->get<UpdateOffer>(*rid) : nullptr;
        if (!client_ || !offer)
            return call.respond(false, "resource id " + std::to_string(*rid) + " is invalid");
        if (offer->busy)
            return call.respond(false, "this update is already being downloaded or installed");
        // Install alone needs a package from an earlier download; after any install attempt it is
        // gone and must be downloaded again.
        if (!fetch && !offer->package)
            return call.respond(false, "the update has not been downloaded yet");

        // busy is set before anything asynchronous starts and only cleared in reply, whichever
        // path ends the run.
        offer->busy = true;
        // The reply follows every progress message, so the page sees them first.
        auto reply = [offer, channel, respond = call.respond](Failure failure) {
            offer->busy = false;
            auto send = [respond, failure] {
                failure ? respond(false, *failure) : respond(true, nullptr);
            };
            channel ? channel->when_delivered(send) : send();
        };
        auto install = [this, offer, reply] {
            client_->install(offer->package, [offer, reply](Failure failure) {
                offer->package.reset();  // installed or not, the package is not used again
                reply(failure);
            });
        };
        if (!fetch)
            return install();
        client_->download(
            offer->release,
            [channel](const nlohmann::ordered_json& event) { channel->send(event); },
            [offer, reply, install, put_in_place](Outcome<std::shared_ptr<VerifiedPackage>> got) {
                if (!got)
                    return reply(got.error());
                offer->package = *got;
                // download_and_install goes straight on to install; a plain download answers
                // success and keeps the package for a later install.
                put_in_place ? install() : reply(std::nullopt);
            });
    }

    std::unique_ptr<UpdateClient> client_;
};

}  // namespace

std::unique_ptr<Plugin> make_updater_plugin() {
    return std::make_unique<UpdaterPlugin>();
}

}  // namespace ostrel::framework
