#!/usr/bin/env bash
# Installs the Debian packages Songrack needs, and only those that are missing:
#
#   scripts/install-deps.sh run    what building and running the program needs
#   scripts/install-deps.sh test   that, plus what the tests, the benchmarks and
#                                  the headless desktop need (the default)
#   scripts/install-deps.sh fuzz   that, plus clang and libFuzzer for scripts/fuzz.sh
#
# Quick when nothing is missing: the package database is asked first, and the
# package lists are updated only when something has to be installed. Runs
# apt-get directly as root, through sudo otherwise.
set -euo pipefail

# The one list of packages. Add a package to the group that needs it.
run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev
  qt6-tools-dev qt6-l10n-tools  # the translation catalogues: Qt's CMake functions, lupdate and lrelease
  libgl-dev            # Qt's CMake package looks for the OpenGL headers
  libxcb1-dev libxcb-xinput-dev
  libasound2-dev
  libpng-dev           # the window's icons are read without the toolkit's image plugins
  libsndfile1-dev libsoxr-dev libpulse-dev  # the player's sound: decoding, resampling, output
  libasound2-plugins   # lets ALSA's default device reach a PulseAudio server
  fonts-ipafont        # the Japanese captions and the two named button fonts
)
test_packages=(
  libgtest-dev libbenchmark-dev
  xvfb xauth openbox xdotool x11-utils wmctrl
  pulseaudio pulseaudio-utils
  dbus playerctl
  imagemagick          # screenshots
  hyperfine            # whole-process timings
  desktop-file-utils xdg-utils
  libfile-mimeinfo-perl  # the mimetype tool xdg-mime asks for file types
  wine wine64          # Windows players run through Wine
  gcc-mingw-w64-x86-64 # builds the Windows stand-in player
  weston xwayland      # a Wayland desktop: the program and the player through XWayland
  mutter               # GNOME's compositor, headless with XWayland: the end-to-end cases under it
  kwin-wayland         # KDE Plasma's compositor (KWin), the same
  kwin-style-breeze    # KWin's default decoration: without it KWin draws no title bar at all
  appstream            # appstreamcli validates the software centre's entry
)
fuzz_packages=(
  clang libclang-rt-14-dev   # libFuzzer and the sanitizer runtimes
)

case ${1:-test} in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  fuzz) wanted=("${run_packages[@]}" "${test_packages[@]}" "${fuzz_packages[@]}") ;;
  -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "install-deps: unknown set '$1' (use run, test or fuzz)" >&2; exit 2 ;;
esac

# dpkg-query names only the packages it knows; "ii" is installed.
mapfile -t installed < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${wanted[@]}" 2>/dev/null |
                           awk '$1 == "ii" { print $2 }')
missing=()
for package in "${wanted[@]}"; do
  found=''
  for have in "${installed[@]}"; do
    [[ $have == "$package" ]] && { found=1; break; }
  done
  [[ -n $found ]] || missing+=("$package")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "install-deps: these packages are missing and neither root nor sudo is at hand:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt_options=(-y -qq -o Dpkg::Use-Pty=0 -o DPkg::Lock::Timeout=600)
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_options[@]}" update >&2 </dev/null
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${apt_options[@]}" \
  install --no-install-recommends "${missing[@]}" >&2 </dev/null
echo "install-deps: done" >&2
