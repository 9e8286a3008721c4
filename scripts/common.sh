# Sourced by the scripts of this folder (not run on its own): moves to the top of the
# repository, installs the Debian packages the build needs and defines thornet_configure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/deps.sh

# Ninja when it is there, else CMake's default generator.
thornet_generator=()
command -v ninja >/dev/null 2>&1 && thornet_generator=(-G Ninja)

# thornet_configure DIR [cmake arguments...]
# Configures a build folder: the first time with the generator, afterwards again with the
# same arguments (a folder keeps its generator and compilers).
thornet_configure() {
  local dir=$1
  shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" "${thornet_generator[@]}" "$@"
  else
    cmake -S . -B "$dir" "$@" >/dev/null
  fi
}
