# Entry points. Each installs what is missing first (as root, via apt).
.PHONY: all deps deps-demo build test demo cluster-demo bench fuzz soak package images clean

BUILD ?= build
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)

all: build

# Everything (scripts/setup-deps.sh lists it by group).
deps:
	@./scripts/setup-deps.sh all

# What the demo alone needs: Scilab's command line, a compiler, CMake,
# and Octave for its last part.
deps-demo:
	@./scripts/setup-deps.sh demo

# The module also goes to lib/ and the macros are compiled in macros/,
# where loader.sce finds them (as after exec builder.sce). Where the
# module cannot be built, the last lines say why.
define build_in
	cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(2) >/dev/null
	cmake --build $(1) -j $(JOBS)
	@if [ -f $(1)/scilab-module-not-built.txt ]; then \
	  echo "make: the Scilab toolbox was not built: $$(cat $(1)/scilab-module-not-built.txt)"; \
	else \
	  cmake --install $(1) --component toolbox --prefix . >/dev/null && \
	  scilab-cli -nwni -nb -quit -e "exec('macros/buildmacros.sce', -1); exit(0);" >/dev/null; \
	fi
endef

build: deps
	$(call build_in,$(BUILD),)

test: deps
	@./scripts/run-tests.sh

# The toolbox alone (no tests, so no GoogleTest), in a build folder of
# its own so that the full build's settings stay as they are.
demo: deps-demo
	$(call build_in,build-demo,-DTAMRI_TOOLBOX_ONLY=ON)
	@./scripts/demo.sh build-demo

# The guide's multi-start as a Slurm job array (doc/cluster.md), on a
# single-node Slurm started for it and stopped after (needs root); ends
# with the line "cluster-multistart: K starts, best f F, identical to one
# machine: yes".
cluster-demo: build
	@./scripts/cluster-demo.sh $(BUILD)

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build-bench -j $(JOBS)
	@./scripts/bench.sh build-bench

# Long fuzz campaign (scripts/fuzz.sh): FUZZ_SECONDS per target, the
# targets side by side; FUZZ_ARGS e.g. "-f 4" (workers) or "--merge".
FUZZ_SECONDS ?= 1200
fuzz: deps
	@./scripts/fuzz.sh -d build-fuzz -t $(FUZZ_SECONDS) $(FUZZ_ARGS)

# Soak in Scilab (scripts/soak.sh): 10^4 calls of the command, resident
# memory before and after; TAMRI_SOAK_CALLS=N for another count.
soak: build
	@./scripts/soak.sh $(BUILD)

# The ATOMS binary archives in dist/, one for each Scilab release that
# this machine can build for (scripts/package-all.sh: on Debian 12, 6.1
# and, in the Debian 13 root, 2024.1), from the toolbox that builder.sce
# builds in the full product (headless under Xvfb), and beside them the
# Octave package tamri-<version>.tar.gz (scripts/octave-package.sh) and
# the Python wheel tamri-<version>-cp3X-...whl (scripts/python-wheel.sh).
package: deps
	@./scripts/octave-package.sh dist
	@./scripts/python-wheel.sh dist
	@./scripts/package-all.sh dist

# The images of doc/ (scripts/images.sce): the help pages of cobyla and
# tamrimin in the help browser, and the convergence demo's figure.
images: deps
	@sh tests/scilab/build_toolbox.sh $(CURDIR) >build-toolbox.log 2>&1 || { cat build-toolbox.log; exit 1; }
	@./scripts/headless.sh scilab -nw -nb -quit -f scripts/images.sce >build-images.log 2>&1 </dev/null \
	  || { cat build-images.log; exit 1; }
	@grep '^images:' build-images.log

clean:
	rm -rf build build-asan build-bench build-demo build-fuzz build-toolbox build-windows build-*.configure.log build-*.log dist
