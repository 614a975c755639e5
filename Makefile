# Two commands for a newcomer: `make run` and `make test`. Both first install the Debian
# packages they need (scripts/setup-deps; SETUP=true skips that).
BUILD  ?= build
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ARGS   ?=
DIR    ?= $(HOME)/Finoza
PREFIX ?= /usr/local
DESTDIR ?=
SETUP  ?= ./scripts/setup-deps

.PHONY: all build run test bench asan fuzz install clean

all: build

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Accounts are files in the working directory: keep them out of the checkout.
run:
	$(SETUP) build
	$(MAKE) --no-print-directory $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target finoza
	mkdir -p "$(DIR)"
	cd "$(DIR)" && exec "$(CURDIR)/$(BUILD)/finoza" $(ARGS)

test:
	$(SETUP) test
	$(MAKE) --no-print-directory build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench:
	$(SETUP) bench
	$(MAKE) --no-print-directory build
	./$(BUILD)/pty_bench_tool ./$(BUILD)/finoza
	./$(BUILD)/import_bench_tool ./$(BUILD)/finoza
	@if [ -x ./$(BUILD)/finoza_bench ]; then ./$(BUILD)/finoza_bench; fi

asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DFINOZA_SANITIZE=ON -DFINOZA_BENCH=OFF"

fuzz:
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DFINOZA_FUZZ=ON -DFINOZA_TESTS=OFF -DFINOZA_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)

# The program, its manual page and the manual; DESTDIR for staging.
install:
	$(SETUP) build
	$(MAKE) --no-print-directory $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target finoza
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

clean:
	rm -rf build build-asan build-clang build-fuzz
