import path from 'node:path'
import react from '@vitejs/plugin-react'
import tailwindcss from '@tailwindcss/vite'
import { defineConfig } from 'vitest/config'

export default defineConfig({
  plugins: [react(), tailwindcss()],
  resolve: {
    alias: { '@': path.resolve(__dirname, 'src') },
  },
  build: {
    // The native build embeds whatever lands here.
    outDir: '../dist',
    emptyOutDir: true,
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./src/test/setup.ts'],
    unstubGlobals: true,
    css: false,
    restoreMocks: true,
    // Timings are no part of these tests: a busy machine must not turn slow runs into failures.
    // The bound only ends a hang; the slowest test takes about 3 s on an idle machine and over
    // 30 s beside a busy process on every core.
    testTimeout: 180_000,
  },
})
