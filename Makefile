# Quorix SFX: the entry point. `make demo` and `make test` do everything on a
# fresh Debian machine, installing the packages they need first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build
# Fuzzing: FUZZ_SECONDS per target in make test; make fuzz runs FUZZ_TIME
# seconds per target (or FUZZ_SECONDS when given on the command line),
# FUZZ_JOBS targets at once, the targets named in FUZZ_TARGETS (every one when
# empty), and ends with a summary of each target's runs and coverage.
FUZZ_SECONDS ?= 10
FUZZ_TIME ?= 300
ifeq ($(origin FUZZ_SECONDS),command line)
FUZZ_TIME := $(FUZZ_SECONDS)
endif
FUZZ_JOBS ?= $(JOBS)
FUZZ_TARGETS ?=
FUZZ_SELECT := $(if $(strip $(FUZZ_TARGETS)),-R '^fuzz_($(subst $(eval) ,|,$(strip $(FUZZ_TARGETS))))$$')
CMAKE_GEN := -G Ninja
# Warnings are errors in every build `make test` makes (and so in CI);
# `make build WERROR=OFF` lets a local build through while a warning is open.
WERROR ?= ON

.PHONY: all deps build kit tool windows-tool windows native native-asan fuzz-build test test-native test-asan test-windows \
        test-fuzz test-deb test-deb-fresh deb dist demo bench fuzz fuzz-merge clean

all: build

deps:
	@tools/install-deps.sh

CONFIGURE_WINDOWS = cmake -S . -B $(BUILD)/windows $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=MinSizeRel -DQRX_WERROR=$(WERROR) >/dev/null
CONFIGURE_NATIVE = cmake -S . -B $(BUILD)/native $(CMAKE_GEN) -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRX_WERROR=$(WERROR) >/dev/null

build: windows native

# The module and the distributor's tool alone, without tests and benchmarks:
# build/windows/qrxsfx.exe, build/native/qrxsfx and the tool for Windows,
# build/windows/qrxsfx-tool.exe.
kit: deps tool windows-tool
	@$(CONFIGURE_WINDOWS)
	@cmake --build $(BUILD)/windows -j $(JOBS) --target qrxsfx

# The tool for Windows, in a configuration of its own (its compiler variant
# has threads), with libdeflate and liblzma compiled from their Debian source packages.
windows-tool: deps
	@tools/fetch-source-package.sh libdeflate $(BUILD)/sources
	@tools/fetch-source-package.sh xz-utils $(BUILD)/sources
	@cmake -S . -B $(BUILD)/windows-tool $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-tool.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DQRX_WERROR=$(WERROR) -DQRX_LIBDEFLATE_SOURCE=$(abspath $(BUILD))/sources/libdeflate \
	  -DQRX_LIBLZMA_SOURCE=$(abspath $(BUILD))/sources/xz-utils \
	  -DQRX_TOOL_OUTPUT_DIR=$(abspath $(BUILD))/windows >/dev/null
	@cmake --build $(BUILD)/windows-tool -j $(JOBS)

tool: deps
	@$(CONFIGURE_NATIVE)
	@cmake --build $(BUILD)/native -j $(JOBS) --target qrxsfx

windows: deps windows-tool
	@$(CONFIGURE_WINDOWS)
	@cmake --build $(BUILD)/windows -j $(JOBS)

native: deps
	@$(CONFIGURE_NATIVE)
	@cmake --build $(BUILD)/native -j $(JOBS)

native-asan: deps
	@cmake -S . -B $(BUILD)/native-asan $(CMAKE_GEN) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_BUILD_TYPE=Debug -DQRX_SANITIZE=ON -DQRX_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD)/native-asan -j $(JOBS)

fuzz-build: deps
	@cmake -S . -B $(BUILD)/fuzz $(CMAKE_GEN) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQRX_FUZZ=ON -DQRX_WERROR=$(WERROR) >/dev/null
	@cmake --build $(BUILD)/fuzz -j $(JOBS)

test-native: native
	@cd $(BUILD)/native && ctest -j $(JOBS) --output-on-failure

test-asan: native-asan
	@cd $(BUILD)/native-asan && ctest -j $(JOBS) --output-on-failure

test-fuzz: fuzz-build
	@cd $(BUILD)/fuzz && rm -f logs/*.summary && \
	  QRX_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest -j $(FUZZ_JOBS) --timeout $$(( $(FUZZ_SECONDS) + 900 )) \
	    --output-on-failure $(FUZZ_SELECT); status=$$?; \
	  $(CURDIR)/tools/fuzz-summary.sh .; exit $$status

test-windows: windows tool
	@tools/with-wine.sh bash -c 'cd $(BUILD)/windows && ctest -j $(JOBS) --output-on-failure'

# The package: installed with apt-get and removed again (as root; runs take
# turns), and checked with lintian.
test-deb: deb
	@tools/install-deps.sh deb
	@cd tests/package && QRX_SOURCE=$(CURDIR) QRX_BUILD_ROOT=$(abspath $(BUILD)) /usr/bin/python3 -m unittest -v test_deb

# The package on a fresh minimal Debian root (debootstrap; downloads its
# packages on the first run, so it is not part of make test).
test-deb-fresh: deb
	@tools/install-deps.sh deb-fresh
	@tools/test-deb-fresh-root.sh $(BUILD)

# Every suite runs even when an earlier one fails; the status says whether all passed.
test:
	@status=0; \
	for suite in test-native test-asan test-fuzz test-windows test-deb; do \
	  echo "== $$suite"; $(MAKE) --no-print-directory $$suite || status=1; \
	done; \
	exit $$status

# build/deb/qrxsfx_<version>_amd64.deb and the release archive for Windows,
# build/dist/qrxsfx-<version>-windows-x64.zip.
deb: kit
	@tools/make-deb.sh $(BUILD)

dist: kit
	@/usr/bin/python3 tools/make-dist.py $(BUILD)

demo: windows tool
	@tools/with-wine.sh /usr/bin/python3 tools/make-demo.py
	@tools/make-demo-views.sh

bench: native windows
	@tools/install-deps.sh bench
	@mkdir -p $(BUILD)/bench && tools/run-benchmarks.sh $(BUILD)

fuzz:
	@$(MAKE) --no-print-directory test-fuzz FUZZ_SECONDS=$(FUZZ_TIME)

# Adds what the last fuzz runs found (the inputs that reach new coverage) to the
# targets' seed corpora under fuzz/, for committing; FUZZ_TARGETS selects.
fuzz-merge: fuzz-build
	@tools/merge-fuzz-corpus.sh $(BUILD)/fuzz $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD)
