// Frames cut from the TCP ring of a LAN board, search answers taken from the
// UDP ring, and IR packets parsed into positions.
#include "service/device/IRCOM.h"
#include "service/device/LANSocket.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

void BM_TcpRingCutsFrames(benchmark::State& state) {
    QTcpServer server;
    // Port 0 lets the system pick a free port, which is read back through serverPort() for the
    // client.
    server.listen(QHostAddress::LocalHost, 0);
    QTcpClientSocket client;
    if (client.ConnectToServer("127.0.0.1", server.serverPort(), 2000) != 0 || !server.waitForNewConnection(2000)) {
        state.SkipWithError("no loopback connection");
        return;
    }
    // Owning the accepted socket keeps the connection open for the whole run. It is declared after
    // the server, its Qt parent, so it is deleted first and the server does not delete it a second
    // time.
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    // 200 position frames of 12 bytes with a stray byte between them.
    std::vector<uint8_t> stream;
    for (int i = 0; i < 200; ++i) {
        // The leading 0x00 is the stray byte and the frame runs from 0x7E to 0xCE. With 13 bytes a
        // round, the stream is 200 * 13 = 2600 bytes long.
        const uint8_t f[13] = {0x00, 0x7E, 0x0A, 0x00, 0xFA, 0x11, uint8_t(i), 4, 0x48, 0x0D, 0x08, 0x52, 0xCE};
        stream.insert(stream.end(), f, f + 13);
    }
    uint8_t out[13];
    for (auto _ : state) {
        client.PrimeRing(3000, stream.data(), int(stream.size()));
        int frames = 0;
        // The last frame is left: with no more than a buffer's worth unread,
        // the reader first waits for the socket.
        while (client.Len() > 13 && client.ReadData(out, 13, 100) > 0)
            ++frames;
        benchmark::DoNotOptimize(frames);
    }
    // The loop stops at 13 unread bytes: 199 rounds take 199 * 13 = 2587 of the 2600, which leaves
    // one frame. The figure is fixed and not taken from the counted frames.
    state.SetItemsProcessed(state.iterations() * 199);
}
BENCHMARK(BM_TcpRingCutsFrames);

void BM_UdpRingTakesSearchAnswers(benchmark::State& state) {
    QUdpBroadcast udp;
    // The accepted size equals the length of the answers stored below.
    udp.SetAcceptedSize(94);
    std::vector<uint8_t> answer(94, 0x11);
    uint8_t out[94];
    // Eight answers go in and eight reads follow in each round, so the ring does not fill up from
    // one iteration to the next. The datagrams are stored directly, without network traffic.
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i)
            udp.StoreDatagram(answer.data(), 94, QHostAddress::LocalHost);
        for (int i = 0; i < 8; ++i)
            benchmark::DoNotOptimize(udp.ReadData(out, 94, 10));
    }
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_UdpRingTakesSearchAnswers);

// The argument picks the packet form, 16 or 8 bytes. All 64 packets are built before the timed
// loop, which then only parses them.
void BM_IRParse(benchmark::State& state) {
    const bool wide = state.range(0) == 16;
    std::vector<std::vector<uint8_t>> packets;
    for (int i = 0; i < 64; ++i) {
        if (wide) {
            std::vector<uint8_t> p{0xFF, 0x7F, 2, uint8_t(i), 0, 2, 1, 4, 1, 0, 10, 3, 0, 20, 0, 0};
            uint8_t sum = 0;
            // Byte 14 holds the sum of bytes 1 to 13, modulo 256, less one. For i = 0 the sum is
            // 170, so the byte becomes 169; for i = 63 it is 233 and the byte 232.
            for (int k = 1; k <= 13; ++k)
                sum = uint8_t(sum + p[size_t(k)]);
            p[14] = uint8_t(sum - 1);
            packets.push_back(p);
        } else {
            // The low four bits of i go into the second byte and the whole of i into the third: i
            // = 18 gives 0x52 and 18, with 19 in the sixth.
            packets.push_back({0xFF, uint8_t(0x50 | (i & 0x0F)), uint8_t(i), 7, 9, uint8_t(i + 1), 9, 7});
        }
    }
    double x = 0, y = 0;
    int tray = 0, rover = 0;
    for (auto _ : state) {
        for (const auto& p : packets)
            benchmark::DoNotOptimize(wide ? IRCOM_PressXYPos16(p.data(), 16, &x, &y, &tray, &rover)
                                          : IRCOM_PressXYPos8(p.data(), 8, &x, &y, &tray, &rover));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(packets.size()));
}
BENCHMARK(BM_IRParse)->Arg(8)->Arg(16);

} // namespace
