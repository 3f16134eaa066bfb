import { RefreshCwIcon } from 'lucide-react'
import { useTranslation } from 'react-i18next'

/** Covers the whole repository view while a fetch, pull or push runs; takes every press on it. */
export function BusyOverlay() {
  const { t } = useTranslation()
  return (
    <div
      data-testid="busy-overlay"
      className="bg-background/50 absolute inset-0 z-40 flex items-center justify-center backdrop-blur-sm"
    >
      <div className="bg-card text-card-foreground flex flex-col items-center gap-3 rounded-lg border p-6 shadow-lg">
        <RefreshCwIcon className="text-primary size-8 animate-spin" />
        <span>{t('app.loading')}</span>
      </div>
    </div>
  )
}
