# Shared set-up of ./run and ./test: install what is missing, configure, build.
# Sourced, not run. Expects QH_ROOT to be the checkout.

# What building needs; qt6-svg-dev renders the icon's PNG sizes, libssl-dev derives the store's
# page key, gzip compresses the manual pages. What running needs beside the libraries: the X11
# platform plugin, Qt's own Chinese translations and the C library's (the system's error texts).
qh_build_packages=(qt6-base-dev qt6-webengine-dev qt6-svg-dev libsqlcipher-dev libssl-dev pkg-config cmake g++ ninja-build gzip)
qh_run_packages=(qt6-qpa-plugins qt6-translations-l10n libc-l10n)
# What the tests use beside those: the validators of the desktop entry and the metainfo, and
# dpkg-shlibdeps for the Debian package and lintian to check it; chromium, the engine that some
# tests hold the program against besides Qt WebEngine; Debian's sqlcipher shell, which must read
# the store with what the README documents.
qh_test_packages=(desktop-file-utils appstream dpkg-dev chromium lintian sqlcipher)

qh_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# qh_install_missing PACKAGE... : installs the packages dpkg does not know as installed.
qh_install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "正在安装缺少的软件包: ${missing[*]}"
  qh_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q || return 1
  qh_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" || return 1
}

# qh_build BUILD_DIR BUILD_TYPE [TARGET...] : configures once, then builds what changed: the
# given targets, or everything.
qh_build() {
  local dir=$1 type=$2
  shift 2
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$QH_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" || return 1
  fi
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}" || return 1
}

# The browser engine refuses to start its sandbox as root; only then is it switched off.
qh_browser_environment() {
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
  if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
}
