# Shared helpers of the scripts in scripts/. Sourced, not run.
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

log() { printf '[nollard] %s\n' "$*" >&2; }
fail() { printf '[nollard] error: %s\n' "$*" >&2; exit 1; }

# Where the cross-built dependencies live; outside the repository so that a
# fresh clone reuses them.
deps_prefix_root() {
  if [ -n "${NOLLARD_DEPS_DIR:-}" ]; then
    echo "$NOLLARD_DEPS_DIR"
  else
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/nollard-deps"
  fi
}

# Records the dependency prefixes for the CMake toolchain.
write_deps_env() { # protobuf-prefix openssl-prefix
  local root
  root="$(deps_prefix_root)"
  cat >"$root/current.cmake.tmp" <<CMAKE
# Written by scripts/bootstrap.
set(NOLLARD_PROTOBUF_PREFIX "$1")
set(NOLLARD_OPENSSL_PREFIX "$2")
CMAKE
  mv "$root/current.cmake.tmp" "$root/current.cmake"
}
