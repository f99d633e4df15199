# Writes the SHA-256 of CORE_FILE as the helper's expected core digest into OUTPUT (a header),
# touching OUTPUT only when the digest changed.
file(SHA256 "${CORE_FILE}" digest)
set(content "#pragma once\n// Generated at build time from ${CORE_FILE}\ninline constexpr const char *kGeneratedCoreDigest = \"${digest}\";\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL content)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
