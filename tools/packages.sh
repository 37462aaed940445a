# Sourced by the development scripts: the Debian packages the project builds and tests with, and
# the function that installs those that are missing.

# dpkg-dev and file: the Debian package's library dependencies and stripping; strace: the
# tests that inject write and sync failures; groff-base and zsh: the tests that render the
# manual page and complete in zsh; patch and git: the test that applies the dry run's diff;
# shared-mime-info, desktop-file-utils and gtk-update-icon-cache: the desktop's caches that an install
# brings up to date, which the install layout test wants; xfsprogs: the tests and the benchmark
# that save on a file system sharing blocks between files (an XFS image with reflink); xvfb, openbox
# and x11-utils: the tests of where the windows open on an X server with a window manager;
# at-spi2-core, python3-pyatspi and dbus-daemon: the test of what a screen reader is told;
# qt6-tools-dev, qt6-l10n-tools and python3: the window's translations (lupdate, lrelease, their CMake
# package, the pseudo-translation); qt6-translations-l10n: Qt's own German for its buttons and dialogs (also shipped in
# the Windows package).
packages=(g++ cmake ninja-build qt6-base-dev libgtest-dev libstb-dev time dpkg-dev file strace groff-base zsh patch git
  shared-mime-info desktop-file-utils gtk-update-icon-cache xfsprogs xvfb openbox x11-utils
  at-spi2-core python3-pyatspi dbus-daemon qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  python3)

# install_missing PACKAGE...
install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}
