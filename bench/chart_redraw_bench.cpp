// Redraw of a plot of 10 series of 20,000 points into an offscreen image, beside QPainter drawing the
// same points as raw polylines. The goal is a redraw well inside one 60 Hz frame (16.7 ms).
#include "qtx2gui/platform/chart/ChartControl.h"
#include "qtx2gui/platform/chart/ChartProps.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int SERIES = 10;
constexpr int POINTS = 20000;
constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

// The application object of the benchmark program, on the offscreen platform unless another is set.
struct App {
    App()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app = std::make_unique<QApplication>(argc, argv);
    }
    int argc = 1;
    char name[19] = "chart_redraw_bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

void ensureApp()
{
    static App app;
}

// Noisy sweeps with a few peaks, x = point number.
std::vector<std::vector<double>> makeSeries()
{
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 0.05);
    std::vector<std::vector<double>> ys(SERIES, std::vector<double>(POINTS));
    for (int s = 0; s < SERIES; ++s) {
        for (int j = 0; j < POINTS; ++j) {
            const double peak = std::exp(-std::pow((j - 2000.0 * (s + 1)) / 150.0, 2.0));
            ys[s][j] = s + std::sin(j / 500.0 + s) * 0.3 + 2.0 * peak + noise(rng);
        }
    }
    return ys;
}

std::unique_ptr<ChartControl> makeChart(const std::vector<std::vector<double>>& ys)
{
    auto c = std::make_unique<ChartControl>(e_chartPlot, 117, nullptr, ChartControl::Notify());
    c->resize(WIDTH, HEIGHT);
    c->setInt(e_cpNumSubsets, SERIES);
    c->setInt(e_cpNumPoints, POINTS);
    c->setDouble(e_cpNullDataX, -99999.0);
    c->setDouble(e_cpNullDataY, -99999.0);
    c->setText(e_cpMainTitle, "Redraw");
    c->setText(e_cpXAxisLabel, "Point Number");
    for (int s = 0; s < SERIES; ++s) {
        c->setTextAt(e_cpSubsetLabels, s, "Series " + std::to_string(s + 1));
        for (int j = 0; j < POINTS; ++j) {
            c->setPointValue(e_cpXData, s, j, static_cast<float>(j + 1));
            c->setPointValue(e_cpYData, s, j, static_cast<float>(ys[s][j]));
        }
    }
    return c;
}

// The same points as pixels of the chart's plot area, one polygon per series.
std::vector<QPolygonF> rawPolylines(const ChartControl& c)
{
    const ChartGeometry& g = c.geometryNow();
    std::vector<QPolygonF> polys(SERIES);
    for (int s = 0; s < SERIES; ++s) {
        const ChartSeries& ser = c.model().series()[static_cast<std::size_t>(s)];
        for (std::size_t j = 0; j < ser.size(); ++j)
            polys[static_cast<std::size_t>(s)].append(g.toPixel(ser.x[j], ser.y[j]));
    }
    return polys;
}

void drawRaw(QImage& image, const std::vector<QPolygonF>& polys)
{
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    for (int s = 0; s < SERIES; ++s) {
        p.setPen(ChartRenderer::seriesColour(s));
        p.drawPolyline(polys[static_cast<std::size_t>(s)]);
    }
}

// A full redraw after new data arrived: layout and automatic ranges found again, everything painted.
void BM_ChartRedraw(benchmark::State& state)
{
    ensureApp();
    const auto ys = makeSeries();
    auto chart = makeChart(ys);
    QImage image(WIDTH, HEIGHT, QImage::Format_RGB32);

    // The raw polylines of the same points, timed beside it for the ratio.
    const auto polys = rawPolylines(*chart);
    constexpr int RAW_RUNS = 5;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < RAW_RUNS; ++i)
        drawRaw(image, polys);
    const double rawMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / RAW_RUNS;

    double totalMs = 0;
    int k = 0;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        // New data: the ranges are found again.
        chart->setPointValue(e_cpYData, 0, k % POINTS,
                             static_cast<float>(ys[0][static_cast<std::size_t>(k % POINTS)]));
        ++k;
        chart->refresh();
        QPainter p(&image);
        chart->paintTo(p);
        p.end();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
        benchmark::DoNotOptimize(image.constBits());
    }
    const double chartMs = totalMs / static_cast<double>(state.iterations());
    state.counters["chart_ms"] = chartMs;
    state.counters["raw_polyline_ms"] = rawMs;
    state.counters["ratio_to_raw"] = chartMs / rawMs;
    state.counters["frame_share"] = chartMs / (1000.0 / 60.0);
}
BENCHMARK(BM_ChartRedraw)->Unit(benchmark::kMillisecond);

void BM_RawPolylines(benchmark::State& state)
{
    ensureApp();
    const auto ys = makeSeries();
    auto chart = makeChart(ys);
    const auto polys = rawPolylines(*chart);
    QImage image(WIDTH, HEIGHT, QImage::Format_RGB32);
    for (auto _ : state) {
        drawRaw(image, polys);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RawPolylines)->Unit(benchmark::kMillisecond);

}  // namespace
