import { RefreshCwIcon } from 'lucide-react'
import type { Ref } from 'react'
import { useTranslation } from 'react-i18next'

/**
 * Covers the whole repository view while a fetch, pull or push runs; takes every press on it, and
 * holds the keyboard focus that the covered view had.
 */
export function BusyOverlay({ ref }: { ref?: Ref<HTMLDivElement> }) {
  const { t } = useTranslation()
  return (
    <div
      ref={ref}
      tabIndex={-1}
      role="status"
      data-testid="busy-overlay"
      className="bg-background/50 absolute inset-0 z-40 flex items-center justify-center outline-none backdrop-blur-sm"
    >
      <div className="bg-card text-card-foreground flex flex-col items-center gap-3 rounded-lg border p-6 shadow-lg">
        <RefreshCwIcon className="text-primary size-8 animate-spin" />
        <span>{t('app.loading')}</span>
      </div>
    </div>
  )
}
