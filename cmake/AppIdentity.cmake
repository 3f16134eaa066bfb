# Turns manifest/app.json into the constants the program uses, so the manifest is the one
# source of the identity, the window, the page's security policy and the plugin settings.
set(OSTREL_MANIFEST "${CMAKE_SOURCE_DIR}/manifest/app.json")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${OSTREL_MANIFEST}")
file(READ "${OSTREL_MANIFEST}" _manifest)
foreach(_key productName version identifier description authors packageName)
    string(JSON _value GET "${_manifest}" ${_key})
    string(TOUPPER "${_key}" _upper)
    set(OSTREL_APP_${_upper} "${_value}")
endforeach()
if(NOT OSTREL_APP_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+([-+].*)?$")
    message(FATAL_ERROR "manifest version '${OSTREL_APP_VERSION}' is not a semantic version")
endif()

string(JSON _window_count LENGTH "${_manifest}" app windows)
if(NOT _window_count EQUAL 1)
    message(FATAL_ERROR "the manifest must list exactly one window")
endif()
foreach(_key label url title width height minWidth minHeight)
    string(JSON _value GET "${_manifest}" app windows 0 ${_key})
    string(TOUPPER "${_key}" _upper)
    set(OSTREL_WINDOW_${_upper} "${_value}")
endforeach()
string(JSON OSTREL_APP_CSP GET "${_manifest}" app security csp)
string(JSON OSTREL_APP_DEV_URL GET "${_manifest}" build devUrl)
if(NOT OSTREL_APP_DEV_URL MATCHES "^https?://[^/]+(/.*)?$")
    message(FATAL_ERROR "manifest devUrl '${OSTREL_APP_DEV_URL}' is not a URL")
endif()
string(JSON OSTREL_APP_FRONTEND_DIST GET "${_manifest}" build frontendDist)
string(JSON OSTREL_APP_PLUGIN_CONFIG GET "${_manifest}" plugins)

# The update endpoint and key are build options, the manifest's values by default: a maker
# builds with the key whose private half signs the packages (see README). Nothing at run
# time can change them.
string(JSON _manifest_endpoint GET "${OSTREL_APP_PLUGIN_CONFIG}" updater endpoints 0)
string(JSON _manifest_pubkey GET "${OSTREL_APP_PLUGIN_CONFIG}" updater pubkey)
set(OSTREL_UPDATE_ENDPOINT "${_manifest_endpoint}" CACHE STRING "The update check's address (https)")
set(OSTREL_UPDATE_PUBKEY "${_manifest_pubkey}" CACHE STRING
    "Base64 of the minisign public-key file that update packages must be signed with")
# ostrel_updater_config(<json-var> <endpoint> <pubkey>): the plugin configuration with the
# updater's endpoint and key replaced; refuses a non-https endpoint.
function(ostrel_updater_config out endpoint pubkey)
    if(NOT endpoint MATCHES "^https://[^/]+/")
        message(FATAL_ERROR "the update endpoint '${endpoint}' is not an https address")
    endif()
    set(_config "${${out}}")
    string(JSON _config SET "${_config}" updater endpoints "[\"${endpoint}\"]")
    string(JSON _config SET "${_config}" updater pubkey "\"${pubkey}\"")
    set(${out} "${_config}" PARENT_SCOPE)
endfunction()
ostrel_updater_config(OSTREL_APP_PLUGIN_CONFIG "${OSTREL_UPDATE_ENDPOINT}" "${OSTREL_UPDATE_PUBKEY}")
string(JSON _icon_count LENGTH "${_manifest}" bundle icon)
set(OSTREL_APP_BUNDLE_ICONS "")
math(EXPR _last "${_icon_count} - 1")
foreach(_i RANGE ${_last})
    string(JSON _icon GET "${_manifest}" bundle icon ${_i})
    string(APPEND OSTREL_APP_BUNDLE_ICONS "\"${_icon}\", ")
endforeach()

# The front-end build's output, relative to the manifest's folder; the build embeds it.
get_filename_component(_default_dist "${CMAKE_SOURCE_DIR}/manifest/${OSTREL_APP_FRONTEND_DIST}"
                       ABSOLUTE)
set(OSTREL_DIST_DIR "${_default_dist}" CACHE PATH "Folder whose files are embedded as the UI")

set(OSTREL_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_SOURCE_DIR}/cmake/app_identity.h.in"
               "${OSTREL_GENERATED_DIR}/app_identity.h" @ONLY)
