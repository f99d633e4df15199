#!/usr/bin/env bash
# Puts the full single-header cpp-httplib (Debian's source package, which the Windows build of the
# helper needs: the -dev package's header is split for a Linux shared library) into the folder
# given as $1, as $1/httplib.h. The machine's apt setup is left untouched: a private apt state
# folder is built from the Debian sources the machine is configured with.
set -euo pipefail

dest=${1:?usage: fetch-httplib-source.sh <folder>}
if [ -f "$dest/httplib.h" ]; then
  exit 0
fi
mkdir -p "$dest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
state="$work/apt"
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/parts" "$state/prefs"
# The machine's own Debian mirrors, as deb-src lines of the same suites.
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' \
  | awk -v c="$codename" '$2 ~ "^" c { print "deb-src " $1 " " $2 " " $3 }' | sort -u > "$state/sources.list"
if [ ! -s "$state/sources.list" ]; then
  echo "fetch-httplib-source: no Debian $codename source in the apt configuration" >&2
  exit 1
fi
apt_opts=(
  -o "Dir::Etc::SourceList=$state/sources.list" -o "Dir::Etc::SourceParts=$state/parts"
  -o "Dir::Etc::Preferences=$state/prefs/none" -o "Dir::Etc::PreferencesParts=$state/prefs"
  -o "Dir::State=$state" -o "Dir::State::Lists=$state/lists" -o "Dir::State::status=/var/lib/dpkg/status"
  -o "Dir::Cache=$state/cache" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)"
)
apt-get -qq "${apt_opts[@]}" update
(cd "$work" && apt-get -qq "${apt_opts[@]}" source cpp-httplib >/dev/null)
header=$(find "$work" -maxdepth 2 -name httplib.h -path '*cpp-httplib-*' | head -1)
if [ -z "$header" ] || ! grep -q 'inline bool Server::listen_internal' "$header"; then
  echo "fetch-httplib-source: the source package has no full httplib.h" >&2
  exit 1
fi
cp "$header" "$dest/httplib.h.tmp"
mv "$dest/httplib.h.tmp" "$dest/httplib.h"
echo "httplib.h from $(basename "$(dirname "$header")")"
