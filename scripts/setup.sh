# Sourced by the other scripts: moves to the project's root and installs whatever is missing.
# Nothing here touches the network once everything is in place.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

install_packages() {
  local package missing=() sudo=()
  for package in "$@"; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  ((EUID == 0)) || sudo=(sudo)
  echo "Installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -qq -y --no-install-recommends "${missing[@]}"
}

# Unpacks a Debian source package into build/deps/<name>. The source lists are derived from the
# machine's own into a private folder, which leaves the system's configuration alone.
fetch_source() {
  local name=$1 apt=$PWD/build/deps/apt list
  [[ ! -d build/deps/$name ]] || return 0
  echo "Fetching the source of $name"
  rm -rf "$apt"
  mkdir -p "$apt"/{parts,lists/partial,download}
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.{list,sources}; do
    [[ ! -f $list ]] ||
      sed -E '/^deb-src\s/d; s/^deb\s/deb-src /; s/^Types:.*/Types: deb-src/' "$list" >"$apt/parts/${list##*/}"
  done
  local options=(-qq -o "Dir::Etc::SourceParts=$apt/parts" -o Dir::Etc::SourceList=/dev/null
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt" -o "APT::Sandbox::User=$(id -un)")
  # A third-party repository may offer no sources; only the download itself must succeed.
  apt-get "${options[@]}" update >"$apt/update.log" 2>&1 || true
  if ! (cd "$apt/download" && apt-get "${options[@]}" source "$name" >>../update.log 2>&1); then
    cat "$apt/update.log" >&2
    return 1
  fi
  mv "$apt/download/$name"-*/ "build/deps/$name"
  rm -rf "$apt"
}

# build <preset> [target...]
build() {
  local preset=$1
  shift
  cmake --preset "$preset" --log-level=WARNING >/dev/null
  cmake --build --preset "$preset" ${1:+--target "$@"}
}

# Boots the project's own Wine prefix, making it on first use, and stops it when the script ends.
start_wine() {
  export WINEPREFIX=$PWD/build/wine
  mkdir -p "$WINEPREFIX"
  trap 'wineserver --kill || true; wineserver --wait' EXIT
  wineserver --persistent >/dev/null 2>&1 || true
  scripts/wine wineboot >/dev/null 2>&1
}

install_packages cmake ninja-build g++-mingw-w64-x86-64-win32 mingw-w64-tools wine wine64 libwine-dev \
  libboost-dev doctest-dev dpkg-dev
fetch_source tinyxml2
