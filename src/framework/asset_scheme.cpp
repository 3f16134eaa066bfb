/*
 * Serves the embedded files to WebKit through a custom URI scheme. register_asset_scheme marks the
 * scheme secure and CORS-enabled and registers answer, passing the application context as user
 * data. Each request is resolved by serve_asset and answered with the embedded bytes, without a
 * copy, plus their content type and, for HTML, a Content-Security-Policy header.
 */
#include "framework/asset_scheme.h"

#include "framework/origin.h"

namespace ostrel::framework {

namespace {

void answer(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto& context = *static_cast<const AppContext*>(user_data);
    // A request without a path is treated as "/", which resolve tries as "/", "/.html" and
    // "//index.html" before falling back to "/index.html".
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto served = serve_asset(context.assets, path ? path : "/", context.content_security_policy);
    // serve_asset falls back to index.html, so this error means only that the set has no
    // index.html.
    if (!served) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no page embedded");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const auto length = static_cast<gint64>(served->bytes.size());
    // The embedded files live as long as the program: handed over without a copy.
    GBytes* bytes = g_bytes_new_static(served->bytes.data(), served->bytes.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    // Every resolved entry, including the index.html fallback for an unknown path, answers with
    // status 200.
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
    if (served->content_security_policy)
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    served->content_security_policy->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The finished request keeps what it needs, so the local references to the response, stream
    // and bytes are dropped here.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* web_context, const AppContext& context) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    // The const_cast is only there because GLib takes a plain gpointer; answer reads the context
    // as const.
    webkit_web_context_register_uri_scheme(web_context, kScheme, answer,
                                           const_cast<AppContext*>(&context), nullptr);
}

}  // namespace ostrel::framework
