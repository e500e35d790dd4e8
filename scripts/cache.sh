# The compiler cache's settings for the builds of this repository, sourced from the repository's
# root by the scripts and CI: paths under the root made relative to it, and the working folder
# left out of the hash, so that a clone in another folder hits what earlier builds on the same
# machine left in the cache (the precompiled headers' settings are in CMakeLists.txt).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
