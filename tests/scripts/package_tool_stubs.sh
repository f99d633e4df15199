# Sourced by the script tests: a folder $stubs (removed on exit) to put first on PATH, where `id`
# says root and the package tools only record their call in $stubs/calls and fail.
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
printf '#!/bin/sh\necho 0\n' >"$stubs/id"
for tool in apt-get apt-cache; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\nexit 1\n' "$tool" "$stubs" >"$stubs/$tool"
done
