/**
 * Ties replies to the request that asked for them. Each `begin()` hands out a check that stays
 * true only until the next `begin()` or `invalidate()`: a reply that finds it false is stale
 * (another repository was selected, or a newer load started) and must change nothing.
 */
export class ReplyGuard {
  private generation = 0

  begin(): () => boolean {
    const mine = ++this.generation
    return () => mine === this.generation
  }

  invalidate(): void {
    this.generation++
  }

  /** A check for the current generation without starting a new one. */
  current(): () => boolean {
    const mine = this.generation
    return () => mine === this.generation
  }
}
