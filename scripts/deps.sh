# Debian packages the build, the tests and the program need; sourced by the scripts.
QTX_PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev clang-format libmuparser2v5 locales qt6-base-dev ccache lld xvfb xdotool
  openbox x11-utils
  desktop-file-utils appstream dpkg-dev file lintian)

install_deps() {
  local missing=()
  for p in "${QTX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# The number-text tests also run under a decimal-comma locale.
ensure_test_locale() {
  locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$' && return 0
  local sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "warning: no de_DE.UTF-8 locale; locale tests skip"
}
