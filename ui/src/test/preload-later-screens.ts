import { beforeAll } from 'vitest'

/**
 * The screens off the first screen load on first use. Compiling them on a busy machine can take
 * longer than a query waits, so a test file that renders the whole app loads them up front.
 */
export function preloadLaterScreens() {
  beforeAll(async () => {
    await Promise.all([
      import('@/components/repository/repository-view'),
      import('@/components/update/update-dialog'),
    ])
  }, 120_000)
}
