# SPDX-License-Identifier: MIT
# The two commands a new machine needs: `make run` and `make test`.
BUILD      ?= build
SAN_BUILD  ?= build-sanitize
TSAN_BUILD ?= build-thread
JOBS       ?= $(shell nproc)

.PHONY: run test test-sanitize test-thread build-thread format format-check test-windows windows-tests windows fuzz bench tidy deps deps-run build build-program \
        build-sanitize build-clang clean deb

# Starting the program needs only what building and running it need.
run: deps-run build-program
	@scripts/run-program $(BUILD)

test: deps build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)
	@if $(HAVE_WINDOWS_TOOLS); then $(MAKE) --no-print-directory windows-tests; \
	else echo "mingw-w64, wine or GoogleTest's sources missing: the Windows converter was not tested"; fi

# The command-line converter cross-built for Windows (build-windows/), its
# tests run under wine, and its outputs compared with this build's on the
# same inputs. `make test` runs this where mingw-w64 and wine are installed
# (and installs them).
WIN_BUILD ?= build-windows
# The picture libraries it links, built from Debian's sources by
# scripts/windows-libraries on first use; empty: a build without them.
WIN_LIBRARIES ?= build-windows-libraries
WIN_LIBRARIES_OPTION = -DPIX_WINDOWS_LIBRARIES=$(if $(WIN_LIBRARIES),$(abspath $(WIN_LIBRARIES))) \
                       -DPIX_PICTURE_LIBRARIES=$(if $(WIN_LIBRARIES),ON,OFF)
WINE      ?= /usr/lib/wine/wine64
HAVE_WINDOWS_TOOLS = command -v x86_64-w64-mingw32-g++-posix > /dev/null && test -x $(WINE) && \
                     test -d /usr/src/googletest
test-windows: deps build windows-tests

windows-tests:
	$(if $(WIN_LIBRARIES),scripts/windows-libraries $(WIN_LIBRARIES))
	cmake -S . -B $(WIN_BUILD) --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release -DPIX_WERROR=ON \
	  -DBUILD_TESTING=ON -DPIX_LINUX_CONVERTER=$(CURDIR)/$(BUILD)/pixolet-convert $(WIN_LIBRARIES_OPTION)
	cmake --build $(WIN_BUILD) -j$(JOBS)
	cd $(WIN_BUILD) && ctest --output-on-failure -j$(JOBS)

# The Windows converter as a zip of the .exe, a README and the licences
# (build-windows-package/pixolet-convert-*-windows-x86_64.zip), and beside
# it the sources of the libraries in it (...-windows-x86_64-sources.tar).
windows:
	@scripts/install-deps --windows
	$(if $(WIN_LIBRARIES),scripts/windows-libraries $(WIN_LIBRARIES))
	cmake -S . -B $(WIN_BUILD)-package --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DPIX_WERROR=ON -DBUILD_TESTING=OFF $(WIN_LIBRARIES_OPTION)
	cmake --build $(WIN_BUILD)-package -j$(JOBS)
	cd $(WIN_BUILD)-package && cpack -G ZIP
	$(if $(WIN_LIBRARIES),cd $(WIN_BUILD)-package && for zip in pixolet-convert-*-windows-x86_64.zip; do \
	  tar -cf "$${zip%.zip}-sources.tar" -C $(abspath $(WIN_LIBRARIES))/sources .; done)

# The same tests, built with AddressSanitizer and UndefinedBehaviorSanitizer;
# any report fails the run.
test-sanitize: deps build-sanitize
	cd $(SAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j$(JOBS)

# The threaded parts (the band writer, the whole reads, saves finished
# together, diffusion shared by threads, the batch's threads) under
# ThreadSanitizer.
test-thread: deps build-thread
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j$(JOBS) -R 'BandWriter|WholeRead|SaveGroup|Worker|DiffusionOnThreads|ConvertTool'

# Fuzzes the probe, the BMP reader and the RAW drawing loop for FUZZ_SECONDS,
# from the kept corpus (tests/fuzz/corpus, where new finds and crashes go;
# ctest replays it) and the public BMP test suite when it lies in ../shared;
# then the library decoders as long, from tests/fuzz/pictures-corpus, the
# test pictures and the public PNG suite.
FUZZ_BUILD   ?= fuzz-build
FUZZ_SECONDS ?= 90
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIX_FUZZ=ON -DPIX_WERROR=ON \
	  -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	$(FUZZ_BUILD)/formats_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 \
	  -artifact_prefix=tests/fuzz/corpus/crash- tests/fuzz/corpus \
	  $(wildcard ../shared/bmpsuite/g ../shared/bmpsuite/q ../shared/bmpsuite/b)
	$(FUZZ_BUILD)/pictures_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -timeout=10 \
	  -artifact_prefix=tests/fuzz/pictures-corpus/crash- tests/fuzz/pictures-corpus \
	  tests/conversion/fixtures $(wildcard ../shared/pngsuite/png)

# A Debian package of the program (build/pixolet-converter_*.deb), read by
# lintian.
deb: deps build
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error,warning --info $(BUILD)/pixolet-converter_*.deb

bench: deps build
	$(BUILD)/bench/formats_bench

deps:
	@scripts/install-deps

deps-run:
	@scripts/install-deps --run

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIX_WERROR=ON -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j$(JOBS)

build-program:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIX_WERROR=ON -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j$(JOBS)

# Everything built with clang as well, warnings as errors: the GCC builds
# above do not see what only clang warns of.
CLANG_BUILD ?= build-clang
build-clang: deps
	cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIX_WERROR=ON -DBUILD_TESTING=ON \
	  -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(CLANG_BUILD) -j$(JOBS)

build-thread:
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIX_TSAN=ON -DPIX_WERROR=ON -DBUILD_TESTING=ON
	cmake --build $(TSAN_BUILD) -j$(JOBS) --target rtl_tests rtl_read_tests formats_tests convert_tool_tests pixolet-convert

build-sanitize:
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPIX_SANITIZE=ON -DPIX_WERROR=ON
	cmake --build $(SAN_BUILD) -j$(JOBS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(CLANG_BUILD) $(WIN_BUILD) $(WIN_BUILD)-package

# The tree's C++ in the layout .clang-format gives it: `make format` lays it
# out, `make format-check` (in CI) names the files that differ.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
format-check: deps
	@bad=$$(git ls-files '*.cpp' '*.h' | while read -r f; do clang-format "$$f" | cmp -s - "$$f" || echo "$$f"; done); \
	  if [ -n "$$bad" ]; then echo "not in the tree's format (make format):"; echo "$$bad"; exit 1; fi

# clang-tidy over the program's sources, with the checks in .clang-tidy.
# clang-tidy reads the GCC build's commands, less the flags only GCC knows.
tidy: build
	mkdir -p $(BUILD)/tidy
	sed 's/ -fvect-cost-model=dynamic//g' $(BUILD)/compile_commands.json > $(BUILD)/tidy/compile_commands.json
	ls formats/*.cpp rtl/*.cpp widgets/*.cpp forms/*.cpp view/*.cpp conversion/*.cpp conversion/codecs/*.cpp cli/*.cpp PixoletConv.cpp pixolet-convert.cpp pixolet-view.cpp | grep -v -e HintsNone -e Windows -e NoLibraries -e NoNetpbm | \
	  xargs -P$(JOBS) -n4 clang-tidy -p $(BUILD)/tidy --quiet
