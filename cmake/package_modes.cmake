# Run by CPack on each package it made. The .deb's ar headers carry the modes its members got
# under the builder's umask (0600 under umask 077): they are set to 0644, so that the package's
# bytes do not depend on the umask.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "[.]deb$")
    continue()
  endif()
  execute_process(COMMAND python3 -c [[
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
assert data[:8] == b"!<arch>\n", "not an ar archive"
at = 8
while at < len(data):
    data[at + 40:at + 48] = b"100644  "  # the mode field of a member's 60-byte header
    size = int(data[at + 48:at + 58])
    at += 60 + size + size % 2
open(path, "wb").write(data)
]] "${package}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
