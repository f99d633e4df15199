#!/usr/bin/env bash
# Installs everything the project needs on a fresh Debian 12 machine. Run as root; safe to run again:
# when everything is installed it touches neither the network nor the package lists. Every name
# below exists in Debian 12 (a name it lacks would count as missing on every run).
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh must run as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git ca-certificates xz-utils
  # Qt 6 development packages
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-tools-dev qt6-tools-dev-tools qt6-svg-dev qt6-5compat-dev
  qt6-qpa-plugins libgl-dev libvulkan-dev libxkbcommon-dev
  # Qt Quick runtime modules (the -dev packages pull none of them)
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtquick
  qml6-module-qtquick-templates qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-shapes qml6-module-qtquick-dialogs
  qml6-module-qttest qml6-module-qtqml-models qml6-module-qt5compat-graphicaleffects
  qml6-module-qtqml-statemachine
  # the cloud web-view window (its QML import needs the web channel module)
  qt6-webengine-dev qml6-module-qtwebengine qml6-module-qtwebchannel
  # libraries
  qcoro-qt6-dev libyaml-cpp-dev nlohmann-json3-dev libssl-dev
  libsqlite3-dev sqlite3 libsqlitecpp-dev libcpp-httplib-dev zlib1g-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev python3
  # fuzzing: clang with its sanitizer and libFuzzer runtimes (the fuzz preset)
  clang-14 libclang-rt-14-dev libfuzzer-14-dev
  # clang-query: the coroutine audit (scripts/check-await-temporaries.py)
  clang-tools-14
  # headless display, software GL, fonts
  # desktop integration: X11 key grabs (libxcb), key presses sent to Xvfb in the hot-key test
  libxcb1-dev xdotool
  # journeys: the built program driven over the accessibility bus in a private D-Bus session
  # (Debian's own python3 carries the bindings: /usr/bin/python3, not another interpreter on PATH)
  at-spi2-core dbus-daemon dbus-x11 python3-pyatspi python3-gi gir1.2-atspi-2.0
  # screenshots of a journey's screen (ImageMagick's import), requests through the core's port
  imagemagick curl
  xvfb xauth libgl1-mesa-dri libegl-mesa0 mesa-utils fonts-wqy-microhei fonts-dejavu-core
  fonts-noto-color-emoji fonts-jetbrains-mono fonts-material-design-icons-iconfont fontconfig
  # Windows cross build of the helper service and its smoke test
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 dpkg-dev iproute2
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  # Some module packages are split differently between point releases; install what exists.
  available=()
  for p in "${missing[@]}"; do
    if apt-cache show "$p" >/dev/null 2>&1; then available+=("$p"); else echo "note: package $p not in this release, skipped"; fi
  done
  apt-get install -y --no-install-recommends "${available[@]}"
fi

if ! command -v npm >/dev/null 2>&1; then
  apt-get update
  apt-get install -y --no-install-recommends npm
fi

echo "dependencies installed"
