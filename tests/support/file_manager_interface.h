#pragma once

namespace ostrel::testing {

// The part of org.freedesktop.FileManager1 the opener calls, for the fake file managers.
inline constexpr const char* kFileManagerInterface = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>)";

}  // namespace ostrel::testing
