# The two commands of the README, and a few more for developers.
#   make run    installs what is missing of the build and run sets, builds the
#               product alone in Release (program, library, plug-in, manuals)
#               and runs the example pipeline
#   make test   installs what is missing of every set, builds and runs every
#               test, then the same suite under ASan+UBSan, then every fuzz
#               target for a while
#   make package        the three Debian packages of the product, in $(BUILD)/debs
#   make test-quick     the normal suite only (the everyday check)
#   make test-sanitize  the suite built with ASan+UBSan (g++) in $(SAN_BUILD)
#   make test-thread    the threaded tests built with TSan (g++) in $(TSAN_BUILD)
#   make fuzz-smoke     each fuzz target (clang, libFuzzer) for FUZZ_SECONDS
#   make fuzz-long      each fuzz target for FUZZ_LONG_SECONDS, for longer local runs
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=
SAN_BUILD    ?= build-asan
TSAN_BUILD   ?= build-tsan
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_LONG_SECONDS ?= 3600
# What the product is: the program (which brings the library and the
# plug-in) and its manual pages and completions; no tests, fuzzers or benches.
PRODUCT_TARGETS = nestio-cli nestio nestio-manuals

# -O1 with line tables only: stacks name files and lines, and the build takes
# far less time than -O2 -g, which matters on a two-core CI machine.
SAN_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
            -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
# Stop at the first report with a stack; leaks are findings too.
SAN_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1 \
          UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The thread sanitizer's stage builds only what runs threads: the pool, the
# readers and the package writer on parallel threads, the round trips on
# several threads, the nest's attempts and no-fit polygons on the pool, and
# the digests and signatures. TEST@FILTER runs the tests FILTER picks
# (--gtest_filter), to keep the stage's time within CI's.
TSAN_TESTS = tests/host/core/host_core_tests tests/hardening/parallel_documents_tests \
             tests/roundtrip/roundtrip_tests@Threads.* \
             tests/nesting/nesting_tests@NestTest.TheSameOptionsGiveTheSameLayouts:NestTest.SmallPartsGoIntoTheHolesOfLargeOnes \
             tests/plugin/cryptst/CryptST_DigestTest \
             tests/plugin/cryptst/CryptST_MpTest tests/plugin/cryptst/CryptST_RsaBlockTest tests/plugin/cryptst/CryptST_RsaPowerTest \
             tests/plugin/cryptst/CryptST_SignatureTest tests/plugin/cryptst/CryptST_RsaVectorsTest
TSAN_TARGETS = $(foreach t,$(TSAN_TESTS),$(notdir $(firstword $(subst @, ,$(t)))))
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/tests/support/tsan.supp

.PHONY: all deps deps-product build product run package test test-quick test-sanitize test-thread fuzz-build \
        fuzz-smoke fuzz-long bench clean

all: build

deps:
	@scripts/install-deps.sh test

deps-product:
	@scripts/install-deps.sh build run

# The same build folder serves both: the product's configuration leaves the
# tests and benches out (their packages need not be there), the full one
# brings them back, and what both build is built once.
build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DNESTIO_BUILD_TESTS=ON -DNESTIO_BUILD_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

product: deps-product
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DNESTIO_BUILD_TESTS=OFF -DNESTIO_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target $(PRODUCT_TARGETS)

run: product
	@scripts/run-example.sh $(BUILD)

package: product
	scripts/make-debs.sh $(BUILD) $(BUILD)/debs

test: test-quick test-sanitize test-thread fuzz-smoke

test-quick: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DNESTIO_SANITIZE=ON -DNESTIO_BUILD_BENCH=OFF $(SAN_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	$(SAN_ENV) ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

test-thread: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DNESTIO_SANITIZE_THREAD=ON -DNESTIO_BUILD_BENCH=OFF $(SAN_FLAGS) $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)
	@for t in $(TSAN_TESTS); do echo "== $$t"; filter=$${t#*@}; [ "$$filter" = "$$t" ] && filter='*'; \
	  $(TSAN_ENV) $(TSAN_BUILD)/$${t%%@*} --gtest_brief=1 --gtest_filter="$$filter" || exit 1; done

fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DNESTIO_BUILD_FUZZ=ON \
	  -DNESTIO_BUILD_TESTS=OFF -DNESTIO_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

fuzz-smoke: fuzz-build
	scripts/fuzz-run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-long: fuzz-build
	scripts/fuzz-run.sh $(FUZZ_BUILD) $(FUZZ_LONG_SECONDS)

bench: build
	@scripts/run-bench.sh $(BUILD)
	@$(BUILD)/bench/nesting/nestio_nesting_report
	@$(BUILD)/bench/nesting/nestio_common_line_report
	@$(BUILD)/bench/nesting/nestio_nesting_scale

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
